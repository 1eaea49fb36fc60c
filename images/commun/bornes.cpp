/*
 * Checks an announced image size against the bitmap limits and estimates the bytes a decode may
 * hold, in 64-bit arithmetic.
 */
#include "bornes.h"

#include "bitmap/limites.h"

namespace Photos {
namespace {

constexpr qint64 Marge = 64LL * 1024 * 1024;

} // namespace

qint64 OctetsDe(QSize taille, int octetsParPixel)
{
    return qint64(taille.width()) * taille.height() * octetsParPixel;
}

bool TailleAdmise(QSize taille)
{
    if (taille.width() < 1 || taille.height() < 1)
        return false;
    if (taille.width() > Bitmap::CoteMax || taille.height() > Bitmap::CoteMax)
        return Refuse(TRefus::Cote);
    if (qint64(taille.width()) * taille.height() > Bitmap::PixelsMax)
        return Refuse(TRefus::Pixels);
    return true;
}

qint64 TravailPermis(QSize stockee, int octetsParPixel, QSize montree, qint64 tenuParDecodeur)
{
    // The larger of the two decoder figures counts, not their sum: 1000 x 1000 at 3 bytes, shown
    // at 500 x 500, gives 3,000,000 + 1,000,000 + 67,108,864 bytes.
    return qMax(OctetsDe(stockee, octetsParPixel), tenuParDecodeur) + OctetsDe(montree, 4) + Marge;
}

} // namespace Photos
