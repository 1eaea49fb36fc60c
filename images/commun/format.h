#pragma once

#include "images/commun/echeance.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <span>
#include <string_view>

namespace Exif {
class TDates;
class TZone;
} // namespace Exif

// Ce qu'est un format pour le mode photo : une ligne de la table (images/formats.cpp), que
// chaque format donne dans l'en-tête de son dossier (images/jpeg/jpeg.h…), avec son lecteur.
namespace Photos {

// Ce que la lecture prend du début du fichier pour y reconnaître un format.
constexpr qsizetype TeteMax = 64;

// Ce qu'un lecteur reçoit avec le fichier.
struct TDemande
{
    // Non vide : l'image peut être réduite au décodage, sans descendre sous la taille qui y
    // tient.
    QSize Cadre;
    // Passée, le décodage s'arrête en échec, au premier endroit où le lecteur la regarde
    // sans danger (la lecture suivante du fichier, le plus souvent : voir TSource).
    TEcheance Echeance;
    // L'écran où la photo se montre, vide quand on ne le sait pas : sans --fit, ce qui y
    // suffit (l'aperçu d'un RAW qui le couvre) vaut mieux qu'un décodage entier.
    QSize Ecran{};
};

// Un format est une ligne de la table : tout ce que le programme sait de lui y est, son
// lecteur dans le dossier du format. Le parcours des dossiers et l'aide de --all-formats en
// viennent (FinsDesPhotos, Appellations).
struct TFormat
{
    const char *Nom; // « jpeg », « png »… : pour les essais et les messages
    // Les fins de nom que le parcours retient en mode photo, en minuscules, point compris.
    // Vides pour le bitmap : ses « .bmp » sont retenus sans option, le catalogue les connaît.
    std::span<const std::string_view> Fins = {};
    // Ce qu'en nomme l'aide de --all-formats (« JPEG ») ; vide avec les fins.
    std::span<const std::string_view> Appellations = {};
    // Vrai si ces premiers octets (TeteMax au plus, moins si le fichier est plus court)
    // sont ceux du format. Des références, pas des pointeurs : une ligne sans sa signature
    // ou sans son lecteur ne se construit pas.
    bool (&Reconnait)(QByteArrayView tete);
    // Pour une signature faible ou partagée (l'ICO, le TIFF d'un appareil photo) : vrai si le
    // fichier, dont la tête est reconnue, est bien de ce format, à ses structures (répertoires,
    // entrées) lues à bornes vérifiées. Nul quand la tête suffit. De tout fil.
    bool (*Examine)(const Exif::TZone &fichier) = nullptr;
    // Décode le fichier ouvert, lu depuis son début ; sa taille est connue et déjà bornée.
    // L'image, orientée, garde son espace de couleurs et sa transparence ; nulle pour tout
    // refus.
    QImage (&Lit)(QIODevice &fichier, const TDemande &demande);
    // Donne à dates les blocs de métadonnées du fichier, sans rien décoder, jusqu'à ce
    // qu'elles soient complètes ; nul pour un format qui n'en porte pas. De tout fil.
    void (*Dates)(const Exif::TZone &fichier, Exif::TDates &dates) = nullptr;
};

} // namespace Photos
