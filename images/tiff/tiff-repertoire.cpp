// Le premier répertoire d'un TIFF parcouru avant libtiff : il lit à l'ouverture chaque
// étiquette en entier, et croit la longueur qu'elle annonce tant que le fichier la donne
// (un trou d'un fichier creux en donne autant qu'on veut).
#include "tiff.h"

#include "images/commun/refus.h"
#include "images/exif/date.h"
#include "images/exif/ifd.h"

namespace Photos {
namespace {

// Au-delà, libtiff tient le répertoire pour faux.
constexpr quint64 EntreesMax = 4096;

} // namespace

bool EtiquettesAdmises(QIODevice &fichier)
{
    const Exif::TAppareil appareil(fichier);
    const Exif::TTiff tiff{Exif::TZone(appareil)};
    const Exif::TRepertoire premier(tiff, tiff.Premier(), EntreesMax);
    if (!premier.Complet() || premier.Annoncees() == 0)
        return false;
    const quint64 taille = tiff.Zone().Taille();
    quint64 total = 0;
    for (quint64 i = 0; i < premier.Lues(); ++i) {
        const Exif::TEtiquette e = premier.Entree(i);
        // Un type inconnu : libtiff passe l'étiquette.
        if (Exif::TailleDuType(e.Type) == 0)
            continue;
        if (e.Compte > taille)
            return Refuse(TRefus::Tronque);
        if (e.EnLigne)
            continue;
        total += e.Octets;
        if (e.Position > taille || e.Octets > taille - e.Position)
            return Refuse(TRefus::Tronque);
        if (total > quint64(EtiquettesMax))
            return Refuse(TRefus::Memoire);
    }
    return true;
}

void DatesTiff(const Exif::TZone &fichier, Exif::TDates &dates)
{
    dates.Exif(fichier);
}

} // namespace Photos
