#pragma once

#include "bitmap/entete.h"

#include <QImage>

namespace Bitmap {

// Remplissent l'image, déjà à la taille de l'en-tête, depuis le début des pixels ; faux si les
// données manquent ou si le flux est cassé.
bool DecodeBrut(Lecteur &lecteur, const Entete &e, QImage &image);
bool DecodeRle(Lecteur &lecteur, const Entete &e, QImage &image);

} // namespace Bitmap
