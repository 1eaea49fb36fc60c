#pragma once

#include "images/echeance.h"

#include <QByteArrayList>
#include <QByteArrayView>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <span>
#include <string_view>

// Les lecteurs du mode photo, choisis par les premiers octets du fichier (sa signature),
// jamais par son nom. Un format de plus est son lecteur, dans un fichier à lui, et une ligne
// de plus dans la table (formats.cpp).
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
};

// Un format est une ligne de la table (formats.cpp) : tout ce que le programme sait de lui y
// est, son lecteur dans un fichier à lui. Le parcours des dossiers et l'aide de --all-formats
// en viennent (FinsDesPhotos, Appellations).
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
    // Décode le fichier ouvert, lu depuis son début ; sa taille est connue et déjà bornée.
    // L'image, orientée, garde son espace de couleurs et sa transparence ; nulle pour tout
    // refus.
    QImage (&Lit)(QIODevice &fichier, const TDemande &demande);
};

std::span<const TFormat> Formats();

// Le format que désignent ces premiers octets, nul si aucun.
const TFormat *FormatDe(QByteArrayView tete);

// Le format de ce nom (« tiff »), nul si aucun : pour les essais et les mesures.
const TFormat *FormatNomme(std::string_view nom);

// Les fins de nom de toutes les photos, dans l'ordre de la table : ce que le parcours
// retient en plus des « .bmp » en mode photo.
QByteArrayList FinsDesPhotos();

} // namespace Photos
