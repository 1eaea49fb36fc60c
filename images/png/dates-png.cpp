// Les dates d'un PNG : son morceau eXIf, que beaucoup mettent après les données de l'image
// (ImageMagick), les morceaux passés par leur seul en-tête.
#include "png.h"

#include "images/commun/flux.h"
#include "images/exif/date.h"

namespace Photos {
namespace {

constexpr int MorceauxMax = 1 << 20;

} // namespace

void DatesPng(const Exif::TZone &fichier, Exif::TDates &dates)
{
    quint64 pos = 8;
    for (int i = 0; i < MorceauxMax; ++i) {
        char m[8];
        if (!fichier.Lit(pos, m, 8))
            return;
        const quint64 longueur = Exif::GrosBout(reinterpret_cast<const uchar *>(m), 4);
        if (Nature(m + 4, "eXIf")) {
            dates.Exif(fichier.Part(pos + 8, longueur));
            return;
        }
        if (Nature(m + 4, "IEND"))
            return;
        pos += 12 + longueur;
    }
}

} // namespace Photos
