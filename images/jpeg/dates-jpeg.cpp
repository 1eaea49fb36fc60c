// Les dates d'un JPEG : ses segments parcourus jusqu'aux données de l'image, chaque APP1
// « Exif » et le premier XMP donnés aux dates.
#include "jpeg.h"

#include "images/exif/date.h"

#include <cstring>

namespace Photos {
namespace {

// Assez pour passer les segments d'avant les métadonnées, pas plus.
constexpr int SegmentsMax = 4096;
constexpr char Exif[] = "Exif\0";                      // suivi d'un second octet nul
constexpr char Xmp[] = "http://ns.adobe.com/xap/1.0/"; // suivi d'un octet nul
constexpr int EnteteExif = 6, EnteteXmp = sizeof Xmp;

} // namespace

void DatesJpeg(const Exif::TZone &fichier, Exif::TDates &dates)
{
    quint64 pos = 2;
    for (int i = 0; i < SegmentsMax && !dates.Complete(); ++i) {
        uchar s[4 + EnteteXmp];
        if (!fichier.Lit(pos, s, 4) || s[0] != 0xFF)
            return;
        const uchar marqueur = s[1];
        if (marqueur == 0xD9 || marqueur == 0xDA)
            return;
        if (marqueur == 0xFF || marqueur == 0x01 || (marqueur >= 0xD0 && marqueur <= 0xD7)) {
            pos += marqueur == 0xFF ? 1 : 2;
            continue;
        }
        const quint64 longueur = Exif::GrosBout(s + 2, 2);
        if (longueur < 2)
            return;
        const auto est = [&](const char *nom, int entete) {
            return marqueur == 0xE1 && longueur >= quint64(2 + entete) &&
                   fichier.Lit(pos + 4, s + 4, quint64(entete)) &&
                   std::memcmp(s + 4, nom, size_t(entete)) == 0;
        };
        if (est(Exif, EnteteExif))
            dates.Exif(fichier.Part(pos + 4 + EnteteExif, longueur - 2 - EnteteExif));
        else if (est(Xmp, EnteteXmp))
            dates.Xmp(fichier.Part(pos + 4 + EnteteXmp, longueur - 2 - EnteteXmp));
        pos += 2 + longueur;
    }
}

} // namespace Photos
