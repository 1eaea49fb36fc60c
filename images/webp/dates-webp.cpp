// Les dates d'un WebP : ses morceaux EXIF et XMP, que seul le conteneur étendu (VP8X) porte,
// et ses drapeaux le disent.
#include "webp.h"

#include "images/commun/flux.h"
#include "images/exif/date.h"

namespace Photos {
namespace {

constexpr int MorceauxMax = 1 << 20;
constexpr uchar AvecExif = 0x08, AvecXmp = 0x04;

} // namespace

void DatesWebp(const Exif::TZone &fichier, Exif::TDates &dates)
{
    char m[9];
    if (!fichier.Lit(12, m, 9) || !Nature(m, "VP8X") || !(uchar(m[8]) & (AvecExif | AvecXmp)))
        return;
    quint64 pos = 12;
    for (int i = 0; i < MorceauxMax && !dates.Complete(); ++i) {
        if (!fichier.Lit(pos, m, 8))
            return;
        const quint64 longueur = Exif::PetitBout(reinterpret_cast<const uchar *>(m + 4), 4);
        if (Nature(m, "EXIF"))
            dates.Exif(fichier.Part(pos + 8, longueur));
        else if (Nature(m, "XMP "))
            dates.Xmp(fichier.Part(pos + 8, longueur));
        pos += 8 + longueur + (longueur & 1);
    }
}

} // namespace Photos
