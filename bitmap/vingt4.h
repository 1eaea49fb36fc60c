#pragma once

#include <QRgb>
#include <QtGlobal>

namespace Bitmap {

// Une ligne de pixels de 24 bits (bleu, vert, rouge) en pixels opaques de 32 bits, sans lire
// un octet au-delà des 3 × largeur de la ligne.
void Vingt4(const uchar *p, QRgb *q, qint64 largeur);

// Les deux façons de le faire : pixel à pixel, et par les instructions du processeur (SSSE3)
// là où il les a ; celle-ci rend faux, sans rien écrire, ailleurs.
void Vingt4Simple(const uchar *p, QRgb *q, qint64 largeur);
bool Vingt4Vectoriel(const uchar *p, QRgb *q, qint64 largeur);

} // namespace Bitmap
