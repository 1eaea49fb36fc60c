// Les dates d'un WebP : son morceau EXIF, que seul le conteneur étendu (VP8X) porte, et
// son drapeau le dit.
#include "webp.h"

#include "images/commun/flux.h"
#include "images/exif/date.h"

namespace Photos {
namespace {

constexpr int MorceauxMax = 1 << 20;
constexpr uchar AvecExif = 0x08;

} // namespace

void DatesWebp(const Exif::TZone &fichier, Exif::TDates &dates)
{
    char m[9];
    if (!fichier.Lit(12, m, 9) || !Nature(m, "VP8X") || !(uchar(m[8]) & AvecExif))
        return;
    quint64 pos = 12;
    for (int i = 0; i < MorceauxMax; ++i) {
        if (!fichier.Lit(pos, m, 8))
            return;
        const quint64 longueur = Exif::PetitBout(reinterpret_cast<const uchar *>(m + 4), 4);
        if (Nature(m, "EXIF")) {
            dates.Exif(fichier.Part(pos + 8, longueur));
            return;
        }
        pos += 8 + longueur + (longueur & 1);
    }
}

} // namespace Photos
