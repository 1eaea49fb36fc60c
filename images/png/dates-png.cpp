// Les dates d'un PNG : son morceau eXIf, que beaucoup mettent après les données de l'image
// (ImageMagick), et son XMP (un iTXt non compressé), les autres morceaux passés par leur seul
// en-tête.
#include "png.h"

#include "images/commun/flux.h"
#include "images/exif/date.h"

#include <cstring>

namespace Photos {
namespace {

constexpr int MorceauxMax = 1 << 20;
constexpr char MotXmp[] = "XML:com.adobe.xmp"; // suivi d'un octet nul
// Le mot, la compression (nulle) et sa méthode, puis la langue et le mot traduit, chacun
// fini par un octet nul : ce qu'on lit pour trouver le texte.
constexpr int TeteXmp = sizeof MotXmp + 2 + 2 * 80;

// Le texte d'un iTXt qui porte l'XMP, dans ce morceau ; vide pour un autre, ou compressé.
Exif::TZone PaquetXmp(const Exif::TZone &morceau)
{
    char tete[TeteXmp];
    const quint64 n = qMin(morceau.Taille(), quint64(TeteXmp));
    if (!morceau.Lit(0, tete, n) || n < sizeof MotXmp + 2 ||
        std::memcmp(tete, MotXmp, sizeof MotXmp) != 0 || tete[sizeof MotXmp] != 0)
        return morceau.Part(0, 0);
    const char *fin = tete + n;
    const char *p = tete + sizeof MotXmp + 2;
    for (int zeros = 0; zeros < 2; ++zeros, ++p) {
        p = static_cast<const char *>(std::memchr(p, 0, size_t(fin - p)));
        if (!p)
            return morceau.Part(0, 0);
    }
    return morceau.Suite(quint64(p - tete));
}

} // namespace

void DatesPng(const Exif::TZone &fichier, Exif::TDates &dates)
{
    quint64 pos = 8;
    for (int i = 0; i < MorceauxMax && !dates.Complete(); ++i) {
        char m[8];
        if (!fichier.Lit(pos, m, 8))
            return;
        const quint64 longueur = Exif::GrosBout(reinterpret_cast<const uchar *>(m), 4);
        const Exif::TZone morceau = fichier.Part(pos + 8, longueur);
        if (Nature(m + 4, "eXIf"))
            dates.Exif(morceau);
        else if (Nature(m + 4, "iTXt"))
            if (const Exif::TZone paquet = PaquetXmp(morceau); paquet.Taille() > 0)
                dates.Xmp(paquet);
        if (Nature(m + 4, "IEND"))
            return;
        pos += 12 + longueur;
    }
}

} // namespace Photos
