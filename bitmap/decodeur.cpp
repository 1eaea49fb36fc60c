#include "decodeur.h"

#include "bitmap/pixels.h"

#include <cstdlib>
#include <sys/mman.h>

namespace Bitmap {

// Une grande image se loge en pages de 2 Mio : le noyau en fournit 512 fois moins que des
// pages ordinaires, et c'était là l'essentiel du temps d'un chargement.
QImage ImageVierge(int largeur, int hauteur)
{
    constexpr size_t Page = 2 * 1024 * 1024;
    const size_t octets = static_cast<size_t>(largeur) * static_cast<size_t>(hauteur) * 4;
    if (octets < 4 * Page)
        return QImage(largeur, hauteur, QImage::Format_RGB32);
    const size_t arrondi = (octets + Page - 1) / Page * Page;
    void *memoire = std::aligned_alloc(Page, arrondi);
    if (!memoire)
        return {};
    madvise(memoire, arrondi, MADV_HUGEPAGE);
    return QImage(
        static_cast<uchar *>(memoire), largeur, hauteur, static_cast<qsizetype>(largeur) * 4,
        QImage::Format_RGB32, [](void *p) { std::free(p); }, memoire);
}

QImage Decode(QIODevice &source)
{
    Lecteur lecteur(source);
    Entete e;
    if (!LitEntete(lecteur, e))
        return {};
    QImage image = ImageVierge(static_cast<int>(e.Largeur), static_cast<int>(e.Hauteur));
    if (image.isNull())
        return {};
    const bool rle = e.Compression == Codage::Rle8 || e.Compression == Codage::Rle4;
    if (!(rle ? DecodeRle(lecteur, e, image) : DecodeBrut(lecteur, e, image)))
        return {};
    return image;
}

} // namespace Bitmap
