// Les RAW se reconnaissent à leur en-tête ; ceux qui sont des TIFF, à leurs répertoires.
#include "images/exif/ifd.h"
#include "raw.h"

namespace Photos {
namespace {

constexpr quint16 Photometrie = 262, SousImages = 330, VersionDng = 50706;
// La mosaïque du capteur (CFA), ou ses valeurs linéaires (LinearRaw d'un DNG).
constexpr quint64 Mosaique = 32803, Lineaire = 34892;
// Ce qu'on parcourt d'un TIFF : les répertoires qui se suivent, et les sous-images de chacun.
constexpr int RepertoiresMax = 8, SousImagesMax = 8;

bool EstTiffDeTete(QByteArrayView tete)
{
    return tete.startsWith(QByteArrayView("II*\0", 4)) ||
           tete.startsWith(QByteArrayView("MM\0*", 4));
}

bool ImageDuCapteur(const Exif::TRepertoire &r)
{
    const std::optional<quint64> photometrie = r.Entier(Photometrie);
    return photometrie && (*photometrie == Mosaique || *photometrie == Lineaire);
}

// Les sous-images (SubIFDs) d'un répertoire : une ou plusieurs positions.
bool SousImageDuCapteur(const Exif::TTiff &tiff, const Exif::TRepertoire &r)
{
    const std::optional<Exif::TEtiquette> e = r.Cherche(SousImages);
    const int mot = Exif::TailleDuType(e ? e->Type : 0);
    if (!e || (mot != 4 && mot != 8))
        return false;
    for (quint64 i = 0; i < qMin<quint64>(e->Compte, SousImagesMax); ++i) {
        uchar v[8];
        if (!tiff.Zone().Lit(e->Position + i * quint64(mot), v, quint64(mot)))
            return false;
        if (ImageDuCapteur(Exif::TRepertoire(tiff, tiff.Nombre(v, mot))))
            return true;
    }
    return false;
}

} // namespace

bool EstRaw(QByteArrayView tete)
{
    return EstTiffDeTete(tete) ||
           (tete.size() >= 12 && tete.sliced(4, 8) == QByteArrayView("ftypcrx ")) ||
           tete.startsWith("FUJIFILMCCD-RAW") || tete.startsWith("IIRO") ||
           tete.startsWith("IIRS") || tete.startsWith("MMOR") ||
           tete.startsWith(QByteArrayView("IIU\0", 4));
}

// Un CR2 se dit à l'octet 8 ; un DNG, à son premier répertoire ; les autres (NEF, ARW, PEF…),
// à la photométrie d'un de leurs répertoires ou de leurs sous-images. Un TIFF ordinaire n'en a
// aucune.
bool ExamineRaw(const Exif::TZone &fichier)
{
    uchar tete[12];
    if (!fichier.Lit(0, tete, sizeof tete))
        return false;
    if (!EstTiffDeTete(QByteArrayView(tete, 4)))
        return true;
    if (tete[0] == 'I' && tete[8] == 'C' && tete[9] == 'R' && tete[10] == 2)
        return true;
    const Exif::TTiff tiff(fichier);
    quint64 position = tiff.Premier();
    for (int n = 0; n < RepertoiresMax && position != 0 && tiff.Valide() && !tiff.Grand(); ++n) {
        const Exif::TRepertoire r(tiff, position);
        if (!r.Complet())
            return false;
        if (r.Cherche(VersionDng) || ImageDuCapteur(r) || SousImageDuCapteur(tiff, r))
            return true;
        uchar suivant[4];
        if (!fichier.Lit(position + 2 + 12 * r.Lues(), suivant, 4))
            return false;
        position = tiff.Nombre(suivant, 4);
    }
    return false;
}

} // namespace Photos
