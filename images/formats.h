#pragma once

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

struct TFormat
{
    const char *Nom; // « jpeg », « png »… : pour les essais et les messages
    // Vrai si ces premiers octets (TeteMax au plus, moins si le fichier est plus court)
    // sont ceux du format.
    bool (*Reconnait)(QByteArrayView tete);
    // Décode le fichier ouvert, lu depuis son début ; sa taille est connue et déjà bornée.
    // Un cadre non vide permet de réduire au décodage, sans descendre sous la taille qui y
    // tient. L'image garde son espace de couleurs et sa transparence ; nulle pour tout refus.
    QImage (*Lit)(QIODevice &fichier, QSize cadre);
};

std::span<const TFormat> Formats();

// Le format que désignent ces premiers octets, nul si aucun.
const TFormat *FormatDe(QByteArrayView tete);

// Les lecteurs de la table.
QImage LitBitmap(QIODevice &fichier, QSize cadre);
QImage LitJpeg(QIODevice &fichier, QSize cadre);
QImage LitPng(QIODevice &fichier, QSize cadre);
QImage LitGif(QIODevice &fichier, QSize cadre);
QImage LitWebp(QIODevice &fichier, QSize cadre);
QImage LitTiff(QIODevice &fichier, QSize cadre);
bool EstHeif(QByteArrayView tete);
QImage LitHeif(QIODevice &fichier, QSize cadre);

} // namespace Photos
