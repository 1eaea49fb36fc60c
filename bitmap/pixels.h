#pragma once

#include "bitmap/entete.h"

#include <QImage>

namespace Bitmap {

// Remplissent l'image, déjà à la taille de l'en-tête, depuis le début des pixels ; faux si les
// données manquent ou si le flux est cassé. Avec alpha (l'en-tête en décrit un), l'image est
// en QImage::Format_ARGB32 et chaque pixel prend le sien.
bool DecodeBrut(TOctets &octets, const Entete &e, QImage &image, bool alpha = false);
bool DecodeRle(TOctets &octets, const Entete &e, QImage &image);

} // namespace Bitmap
