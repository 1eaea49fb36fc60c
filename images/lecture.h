#pragma once

#include "images/commun/echeance.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <chrono>

// Comment lire une image : tout ce que la lecture sait du dehors lui est donné ici.
struct TLecture
{
    bool TousFormats = false; // le mode photo : tous les formats de Photos::Formats()
    QSize Cadre;              // non vide : une image plus grande y est réduite (--fit)
    QColor Fond = Qt::white;  // en mode photo, ce qui est transparent en prend la couleur
    // En mode photo, le temps de processeur que peut prendre le décodage d'une photo de la
    // plus grande taille admise (128 Mi pixels) ; une plus petite en a d'autant moins, jusqu'au
    // quart. Au-delà, elle est refusée comme abîmée : aucun fichier ne tient le diaporama.
    std::chrono::milliseconds Delai{10000};
    // Levée de dehors, elle finit le délai tout de suite : la photo n'est plus voulue.
    Photos::TAnnulation Annulation = nullptr;
    // En mode photo, l'écran où elle se montrera (vide : on ne le sait pas) ; sans --fit, un
    // aperçu qui le couvre suffit (celui d'un RAW).
    QSize Ecran{};
};

// Lit l'image nommée par ce chemin (octets du système de fichiers). Sans le mode photo, seul
// le bitmap (Windows et OS/2) est connu, à son extension ; en mode photo, le format suit la
// signature du fichier. Lève Plateforme::Erreur « Impossible de lire l'image … » pour tout
// fichier illisible, incomplet, suspect, trop long à décoder ou qui demanderait trop de mémoire.
QImage LitImage(const QByteArray &chemin, const TLecture &lecture = {});
