// Les PNG : leurs morceaux parcourus avant que libpng, par le lecteur de Qt, en croie aucun.
// libpng alloue la longueur que chaque morceau annonce avant d'en lire les données, et
// décompresse les textes ; il ne reçoit plus que ce qui sert à montrer l'image.
#include "formats.h"
#include "photos.h"
#include "structures.h"

#include <QtEndian>
#include <cstring>
#include <zlib.h>

namespace Photos {
namespace {

constexpr qint64 LongueurMax = 0x7FFFFFFF; // au-delà, la norme n'en connaît pas
constexpr qint64 DebutProfil = 4096;       // de quoi en décompresser les premiers octets
constexpr qsizetype PlagesMax = 1024;      // des parties gardées entre des parties ôtées

// Les morceaux critiques (libpng refuse ceux qu'il ne connaît pas), la transparence, et ce qui
// dit l'espace de couleurs. Le reste n'est pas donné : les textes (zTXt et iTXt se
// décompressent), EXIF, l'animation, les morceaux privés.
bool Sert(const char *nature)
{
    if (!(nature[0] & 0x20))
        return true;
    for (const char *nom : {"tRNS", "gAMA", "cHRM", "sRGB", "iCCP", "sBIT"})
        if (Nature(nature, nom))
            return true;
    return false;
}

// Un profil ICC commence par sa taille, que libpng alloue d'un coup : au-delà de la borne, le
// morceau n'est pas donné, et les pixels restent tels quels. Le début du morceau : le nom du
// profil, un octet nul, la méthode de compression, puis le flux zlib.
bool ProfilAdmis(const QByteArray &debut)
{
    const qsizetype zero = debut.indexOf('\0');
    if (zero < 1 || zero > 79 || zero + 2 >= debut.size())
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    uchar taille[4];
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(debut.constData() + zero + 2));
    z.avail_in = uInt(debut.size() - zero - 2);
    z.next_out = taille;
    z.avail_out = sizeof taille;
    inflate(&z, Z_SYNC_FLUSH);
    const bool lue = z.avail_out == 0;
    inflateEnd(&z);
    return lue && qFromBigEndian<quint32>(taille) <= ProfilMax;
}

// Une partie de plus ; collée à la précédente, elle l'allonge.
bool Ajoute(QList<TPlage> &gardees, TPlage plage)
{
    TPlage &derniere = gardees.last();
    if (derniere.Debut + derniere.Longueur == plage.Debut)
        derniere.Longueur += plage.Longueur;
    else
        gardees.append(plage);
    return gardees.size() <= PlagesMax;
}

} // namespace

bool MorceauxPng(TFlux &flux, QList<TPlage> &gardees)
{
    char signature[8];
    if (!flux.Lit(signature, 8) || std::memcmp(signature, "\x89PNG\r\n\x1A\n", 8) != 0)
        return false;
    gardees = {{0, 8}};
    for (;;) {
        const qint64 debut = flux.Position();
        char entete[8];
        if (!flux.Lit(entete, 8))
            return false;
        const qint64 longueur = qFromBigEndian<quint32>(entete);
        // Les données et leur somme de contrôle doivent tenir dans ce qui reste.
        if (longueur > LongueurMax)
            return false;
        if (longueur + 4 > flux.Reste())
            return Refuse(TRefus::Tronque);
        const char *nature = entete + 4;
        bool garde = Sert(nature);
        qint64 passe = 0;
        if (Nature(nature, "iCCP")) {
            QByteArray profil;
            passe = qMin(longueur, DebutProfil);
            if (!flux.Ajoute(profil, passe))
                return false;
            garde = ProfilAdmis(profil);
        }
        if (!flux.Saute(longueur - passe + 4))
            return false;
        if (garde && !Ajoute(gardees, {debut, 12 + longueur}))
            return false;
        if (Nature(nature, "IEND"))
            return true;
    }
}

QImage LitPng(QIODevice &fichier, const TDemande &demande)
{
    QList<TPlage> gardees;
    {
        TSource borne(fichier, &demande.Echeance);
        TFlux flux(borne);
        if (!MorceauxPng(flux, gardees))
            return {};
    }
    TSource morceaux(fichier, &demande.Echeance, gardees);
    return LitParQt(morceaux, "png", demande);
}

} // namespace Photos
