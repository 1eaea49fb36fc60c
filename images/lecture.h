#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// Comment lire une image : tout ce que la lecture sait du dehors lui est donné ici.
struct TLecture
{
    bool TousFormats = false; // le mode photo : JPEG, PNG, GIF, WebP et TIFF aussi
    QSize Cadre;              // non vide : une image plus grande y est réduite (--fit)
    QColor Fond = Qt::white;  // en mode photo, ce qui est transparent en prend la couleur
};

// Lit l'image nommée par ce chemin (octets du système de fichiers). Le format suit
// l'extension ; sans le mode photo, seul le bitmap (Windows et OS/2) est connu. Lève
// Plateforme::Erreur « Impossible de lire l'image … » pour tout fichier illisible,
// incomplet ou suspect.
QImage LitImage(const QByteArray &chemin, const TLecture &lecture = {});
