/*
 * Sorts APP1 and APP2 segments during a JPEG decode, then rebuilds what they carried. Veut judges
 * a segment from its first bytes and notes its rank; Garde then copies the body from the shared
 * buffer to that rank, so it must follow the accepting Veut directly. An empty array means not yet
 * received.
 */
#include "segments-jpeg.h"

#include "images/commun/bornes.h"
#include "images/exif/ifd.h"

#include <cstring>

namespace Photos {
namespace {

constexpr char Exif[] = "Exif\0";     // suivi d'un second octet nul
constexpr char Icc[] = "ICC_PROFILE"; // suivi d'un octet nul, du rang et du nombre
constexpr int EnteteExif = 6, EnteteIcc = 14;

} // namespace

TSegmentsJpeg::TSegmentsJpeg() : tampon(new char[65536]) {}

bool TSegmentsJpeg::Veut(int n, const char *entete, long longueur)
{
    if (n == 1)
        return exif.isEmpty() && longueur >= EnteteExif && std::memcmp(entete, Exif, 6) == 0;
    if (n != 2 || longueur < EnteteIcc || std::memcmp(entete, Icc, 12) != 0)
        return false;
    const int rang = uchar(entete[12]), nombre = uchar(entete[13]);
    if (morceaux == 0)
        morceaux = nombre;
    // The rank indexes icc, so it must lie in 1..nombre; a repeated rank or a count differing from
    // the first one is refused.
    if (rang < 1 || rang > nombre || nombre != morceaux || !icc[rang].isEmpty())
        return false;
    rangVoulu = rang;
    return true;
}

bool TSegmentsJpeg::Garde(int n, long longueur) noexcept
{
    try {
        if (n == 1)
            exif = QByteArray(tampon.get() + EnteteExif, longueur - EnteteExif);
        else
            icc[rangVoulu] = QByteArray(tampon.get() + EnteteIcc, longueur - EnteteIcc);
        return true;
    } catch (...) {
        return false;
    }
}

int TSegmentsJpeg::Orientation() const
{
    const Exif::TMemoire bloc(exif);
    return Exif::Orientation(Exif::TZone(bloc));
}

QByteArray TSegmentsJpeg::Profil() const
{
    if (morceaux == 0)
        return {};
    QByteArray profil;
    for (int rang = 1; rang <= morceaux; ++rang) {
        // One missing piece voids the whole profile: with 3 announced and rank 2 absent, the
        // result is empty.
        if (icc[rang].isEmpty() || profil.size() + icc[rang].size() > ProfilMax)
            return {};
        profil += icc[rang];
    }
    return profil;
}

} // namespace Photos
