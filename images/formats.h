#pragma once

#include "images/echeance.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <span>

// Les lecteurs du mode photo, choisis par les premiers octets du fichier (sa signature),
// jamais par son nom. Un format de plus est une ligne de plus dans la table (formats.cpp) :
// un autre décodeur JPEG, un contrôle préalable des PNG.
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

struct TFormat
{
    const char *Nom; // « jpeg », « png »… : pour les essais et les messages
    // Vrai si ces premiers octets (TeteMax au plus, moins si le fichier est plus court)
    // sont ceux du format.
    bool (*Reconnait)(QByteArrayView tete);
    // Décode le fichier ouvert, lu depuis son début ; sa taille est connue et déjà bornée.
    // L'image, orientée, garde son espace de couleurs et sa transparence ; nulle pour tout
    // refus.
    QImage (*Lit)(QIODevice &fichier, const TDemande &demande);
};

std::span<const TFormat> Formats();

// Le format que désignent ces premiers octets, nul si aucun.
const TFormat *FormatDe(QByteArrayView tete);

// Les lecteurs de la table.
QImage LitBitmap(QIODevice &fichier, const TDemande &demande);
QImage LitJpeg(QIODevice &fichier, const TDemande &demande);
QImage LitPng(QIODevice &fichier, const TDemande &demande);
QImage LitGif(QIODevice &fichier, const TDemande &demande);
QImage LitWebp(QIODevice &fichier, const TDemande &demande);
QImage LitTiff(QIODevice &fichier, const TDemande &demande);
bool EstHeif(QByteArrayView tete);
QImage LitHeif(QIODevice &fichier, const TDemande &demande);

} // namespace Photos
