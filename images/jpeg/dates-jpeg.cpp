// Les dates d'un JPEG : ses segments parcourus jusqu'aux données de l'image, chaque APP1
// « Exif » donné aux dates (un XMP peut venir avant lui).
#include "jpeg.h"

#include "images/exif/date.h"

#include <cstring>

namespace Photos {
namespace {

// Assez pour passer les segments d'avant les métadonnées, pas plus.
constexpr int SegmentsMax = 4096;

} // namespace

void DatesJpeg(const Exif::TZone &fichier, Exif::TDates &dates)
{
    quint64 pos = 2;
    for (int i = 0; i < SegmentsMax && !dates.Complete(); ++i) {
        uchar s[10];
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
        if (marqueur == 0xE1 && longueur >= 8 && fichier.Lit(pos + 4, s + 4, 6) &&
            std::memcmp(s + 4, "Exif\0\0", 6) == 0)
            dates.Exif(fichier.Part(pos + 10, longueur - 8));
        pos += 2 + longueur;
    }
}

} // namespace Photos
