#pragma once

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QPointF>

// Les couleurs d'une photo ramenées à sRGB, l'espace de l'écran : un profil Adobe RGB,
// ProPhoto ou Display P3, un gamma de PNG, l'espace d'un bitmap sont appliqués comme le font
// les navigateurs.
namespace Photos {

// L'espace de couleurs de l'image s'il faut la convertir ; invalide s'il n'y en a pas, s'il
// est déjà sRGB, ou s'il ne vaut pas pour elle (un profil de gris sur une image en couleurs).
QColorSpace EspaceAConvertir(const QImage &image);

// L'image, dont les couleurs sont dans cet espace (valide), convertie en sRGB sur place.
void EnSrgb(QImage &image, const QColorSpace &espace);

// L'image en couleurs convertie en sRGB par lcms2 d'après ce profil ICC RVB que Qt ne lit pas
// (fait de tables) ; telle quelle si lcms ne le lit pas non plus.
void EnSrgbParLcms(QImage &image, const QByteArray &profil);

// Ce qu'un décodeur dit des couleurs des pixels qu'il rend : un profil ICC, ou leurs nombres
// (primaires, blanc, courbe de transfert), comme les décrit un JPEG XL (et le nclx d'un HEIF).
struct TEspaceDecrit
{
    enum class TCourbe { Srgb, Lineaire, Gamma, Bt709, Dci, Pq, Hlg };

    QByteArray Icc; // non vide, il dit tout
    bool Gris = false;
    QPointF Blanc{0.3127, 0.3290};
    QPointF Rouge{0.64, 0.33}, Vert{0.30, 0.60}, Bleu{0.15, 0.06};
    TCourbe Courbe = TCourbe::Srgb;
    double Gamma = 2.2; // l'exposant qui décode, pour TCourbe::Gamma
};

// La conversion que partagent les décodeurs qui décrivent leurs couleurs : l'image décodée
// (8 ou 16 bits par canal, le gris répété en RVB) reçoit l'espace de Qt que la lecture
// convertira en sRGB après la réduction ; ce que Qt ne sait pas dire se convertit ici même :
// un profil fait de tables, par lcms2, et PQ et HLG (16 bits par canal), les photos HDR, par
// TVersSdr (hdr.h), en sRGB de 8 bits.
void PoseEspace(QImage &image, const TEspaceDecrit &espace);

} // namespace Photos
