#include "segments-jpeg.h"

#include "images/commun/bornes.h"

#include <QtEndian>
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

// L'étiquette 0x0112 de la première IFD de l'en-tête TIFF, bornée partout par le segment.
int TSegmentsJpeg::Orientation() const
{
    const qsizetype n = exif.size();
    if (n < 8)
        return 1;
    const auto *t = reinterpret_cast<const uchar *>(exif.constData());
    const bool petit = t[0] == 'I' && t[1] == 'I';
    if (!petit && !(t[0] == 'M' && t[1] == 'M'))
        return 1;
    const auto mot = [&](qsizetype i) -> quint32 {
        return petit ? qFromLittleEndian<quint16>(t + i) : qFromBigEndian<quint16>(t + i);
    };
    const auto long32 = [&](qsizetype i) -> quint32 {
        return petit ? qFromLittleEndian<quint32>(t + i) : qFromBigEndian<quint32>(t + i);
    };
    const qint64 ifd = long32(4);
    if (ifd + 2 > n)
        return 1;
    const qint64 entrees = mot(qsizetype(ifd));
    for (qint64 e = 0; e < entrees; ++e) {
        const qint64 i = ifd + 2 + 12 * e;
        if (i + 12 > n)
            return 1;
        if (mot(qsizetype(i)) == 0x0112 && mot(qsizetype(i + 2)) == 3) {
            const quint32 valeur = mot(qsizetype(i + 8));
            return valeur >= 1 && valeur <= 8 ? int(valeur) : 1;
        }
    }
    return 1;
}

QByteArray TSegmentsJpeg::Profil() const
{
    if (morceaux == 0)
        return {};
    QByteArray profil;
    for (int rang = 1; rang <= morceaux; ++rang) {
        if (icc[rang].isEmpty() || profil.size() + icc[rang].size() > ProfilMax)
            return {};
        profil += icc[rang];
    }
    return profil;
}

} // namespace Photos
