#include "decodeur.h"

#include "bitmap/entete.h"
#include "bitmap/pixels.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <utility>

namespace Bitmap {

namespace {

constexpr size_t Page = 2 * 1024 * 1024;

// Le tampon de la dernière grande image rendue, gardé pour la suivante de même taille : un
// tampon neuf coûte la mise à zéro de toutes ses pages par le noyau. Rendu seulement quand
// plus aucune image ne s'en sert, pris par une seule : jamais deux images sur un tampon.
// Les images se font et se défont sur plusieurs fils, d'où le verrou.
class TReserve
{
public:
    void *Prends(size_t octets)
    {
        const std::lock_guard garde(verrou);
        if (!memoire || taille != octets)
            return nullptr;
        return std::exchange(memoire, nullptr);
    }

    void Rends(void *tampon, size_t octets)
    {
        void *ancien = nullptr;
        {
            const std::lock_guard garde(verrou);
            ancien = std::exchange(memoire, tampon);
            taille = octets;
        }
        std::free(ancien);
    }

private:
    std::mutex verrou;
    void *memoire = nullptr;
    size_t taille = 0;
};

// Jamais détruite : une image peut finir après elle, à la sortie du programme.
TReserve &Reserve()
{
    static TReserve *const reserve = new TReserve;
    return *reserve;
}

struct TTampon
{
    void *Memoire;
    size_t Octets;
    bool Grandes; // marqué pour les pages de 2 Mio
};

void Libere(void *info)
{
    const std::unique_ptr<TTampon> tampon(static_cast<TTampon *>(info));
    // Le tampon de la première image, rendu, est marqué à son tour : le noyau le passera en
    // pages de 2 Mio hors de tout décodage (khugepaged).
    if (!tampon->Grandes)
        madvise(tampon->Memoire, tampon->Octets, MADV_HUGEPAGE);
    Reserve().Rends(tampon->Memoire, tampon->Octets);
}

} // namespace

// Une grande image se loge en pages de 2 Mio : le noyau en fournit 512 fois moins que des
// pages ordinaires, et c'était là l'essentiel du temps d'un chargement. Sauf la première du
// processus, la première photo, que l'on attend devant un écran vide : quand la mémoire est
// morcelée, le noyau doit en compacter pour fournir ces pages, et elle attendait jusqu'à
// 200 ms de plus (bench/README.md) ; les suivantes sont lues d'avance pendant qu'une autre se
// montre.
QImage ImageVierge(int largeur, int hauteur, QImage::Format format)
{
    static std::atomic<bool> premiere{true};
    const size_t octets = static_cast<size_t>(largeur) * static_cast<size_t>(hauteur) * 4;
    if (octets < 4 * Page)
        return QImage(largeur, hauteur, format);
    const size_t arrondi = (octets + Page - 1) / Page * Page;
    void *memoire = Reserve().Prends(arrondi);
    bool grandes = true;
    if (!memoire) {
        memoire = std::aligned_alloc(Page, arrondi);
        if (!memoire)
            return {};
        grandes = !premiere.exchange(false);
        if (grandes)
            madvise(memoire, arrondi, MADV_HUGEPAGE);
    }
    auto tampon = std::make_unique<TTampon>(TTampon{memoire, arrondi, grandes});
    QImage image(static_cast<uchar *>(memoire), largeur, hauteur,
                 static_cast<qsizetype>(largeur) * 4, format, Libere, tampon.get());
    if (image.isNull()) {
        std::free(memoire);
        return {};
    }
    tampon.release(); // désormais à l'image, rendu par Libere
    return image;
}

namespace {

// Bien des programmes laissent nul l'octet d'alpha : tout à zéro, l'image est opaque (elle
// ne serait sinon que transparence). Tout à 255, elle l'est aussi.
void GardeAlphaUtile(QImage &image)
{
    quint32 ou = 0, et = 0xFFFFFFFFu;
    for (int y = 0; y < image.height(); ++y) {
        const auto *ligne = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            ou |= ligne[x];
            et &= ligne[x];
        }
    }
    if (qAlpha(ou) == 0)
        for (int y = 0; y < image.height(); ++y) {
            auto *ligne = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                ligne[x] |= 0xFF000000u;
        }
    if (qAlpha(ou) == 0 || qAlpha(et) == 255)
        image.reinterpretAsFormat(QImage::Format_RGB32);
}

} // namespace

QImage Decode(QIODevice &source, bool alpha, EspaceCouleurs *espace)
{
    TOctets octets(source);
    Entete e;
    if (!LitEntete(octets, e))
        return {};
    const bool rle = e.Compression == Codage::Rle8 || e.Compression == Codage::Rle4;
    alpha = alpha && !rle && e.Alpha.Masque != 0;
    QImage image = ImageVierge(static_cast<int>(e.Largeur), static_cast<int>(e.Hauteur),
                               alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (!(rle ? DecodeRle(octets, e, image) : DecodeBrut(octets, e, image, alpha)))
        return {};
    if (alpha)
        GardeAlphaUtile(image);
    if (espace)
        *espace = e.Espace;
    return image;
}

} // namespace Bitmap
