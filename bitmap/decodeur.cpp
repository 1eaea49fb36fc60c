#include "decodeur.h"

#include "bitmap/pixels.h"

namespace Bitmap {

QImage Decode(QIODevice &source)
{
    Lecteur lecteur(source);
    Entete e;
    if (!LitEntete(lecteur, e))
        return {};
    QImage image(static_cast<int>(e.Largeur), static_cast<int>(e.Hauteur), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const bool rle = e.Compression == Codage::Rle8 || e.Compression == Codage::Rle4;
    if (!(rle ? DecodeRle(lecteur, e, image) : DecodeBrut(lecteur, e, image)))
        return {};
    return image;
}

} // namespace Bitmap
