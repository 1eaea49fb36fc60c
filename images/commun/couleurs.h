#pragma once

#include <QColorSpace>
#include <QImage>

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

} // namespace Photos
