// Les PNG : leurs morceaux parcourus avant que libpng en croie aucun. libpng alloue la
// longueur que chaque morceau annonce avant d'en lire les données, et décompresse les textes ;
// il ne reçoit que ce qui sert à montrer l'image (d'un PNG animé dont l'image par défaut n'est
// pas de l'animation, la première trame), décodée par decodeur-png.cpp.
#include "png.h"

#include "decodeur-png.h"
#include "images/commun/bornes.h"
#include "images/commun/couleurs.h"
#include "images/commun/toile.h"
#include "morceaux-png.h"

#include <QColorSpace>
#include <QtEndian>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace Photos {
namespace {

constexpr qint64 LongueurMax = 0x7FFFFFFF; // au-delà, la norme n'en connaît pas
constexpr qint64 DebutProfil = 4096;       // de quoi en décompresser les premiers octets
constexpr qsizetype PlagesMax = 1024;      // des parties gardées entre des parties ôtées
// Un PNG découpé en plus de morceaux, d'une moyenne de moins d'octets, n'est l'œuvre d'aucun
// encodeur (libpng en écrit de 8 Kio) : refusé tout de suite plutôt que lu en un appel au
// système par morceau, jusqu'à l'échéance.
constexpr qint64 MorceauxMax = 65536;
constexpr qint64 MorceauMoyenMin = 1024;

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

// D'un PNG animé, ce qui fera sa première trame quand l'image par défaut n'en est pas une
// (son fcTL vient après IDAT).
struct TAnimation
{
    bool Vue = false;         // acTL avant IDAT
    bool DefautAnime = false; // un fcTL avant IDAT : l'image par défaut est la première trame
    QByteArray Entete;        // les données de IHDR
    QList<TPlage> Avant;      // les morceaux gardés d'avant IDAT, hors IHDR
    QByteArray Controle;      // le début du premier fcTL venu après IDAT
    QList<TPlage> Donnees;    // ses fdAT, faits IDAT
    bool Finie = false;       // un autre fcTL est venu après lui

    bool EnCours() const { return Vue && !DefautAnime && !Controle.isEmpty() && !Finie; }
};

QByteArray GrosBout(quint32 valeur)
{
    QByteArray octets(4, Qt::Uninitialized);
    qToBigEndian(valeur, octets.data());
    return octets;
}

quint32 Somme(quint32 depart, const char *octets, qint64 n)
{
    return quint32(crc32(depart, reinterpret_cast<const Bytef *>(octets), uInt(n)));
}

QByteArray Morceau(const char *nature, const QByteArray &donnees)
{
    const QByteArray corps = QByteArray(nature, 4) + donnees;
    return GrosBout(quint32(donnees.size())) + corps +
           GrosBout(Somme(0, corps.constData(), corps.size()));
}

// Un fdAT de la première trame, lu en entier : sa somme de contrôle vérifiée (libpng ne la
// verra pas), et calculée celle du même contenu en IDAT. Les données restent dans le fichier.
bool TrameEnIdat(TFlux &flux, qint64 debut, qint64 longueur, TAnimation &a)
{
    char numero[4];
    if (longueur < 4 || !flux.Lit(numero, 4))
        return false;
    quint32 fdat = Somme(Somme(0, "fdAT", 4), numero, 4);
    quint32 idat = Somme(0, "IDAT", 4);
    constexpr qint64 Bloc = 64 * 1024;
    const std::unique_ptr<char[]> bloc(new char[Bloc]);
    for (qint64 reste = longueur - 4; reste > 0;) {
        const qint64 part = qMin(reste, Bloc);
        if (!flux.Lit(bloc.get(), part))
            return false;
        fdat = Somme(fdat, bloc.get(), part);
        idat = Somme(idat, bloc.get(), part);
        reste -= part;
    }
    char somme[4];
    if (!flux.Lit(somme, 4) || qFromBigEndian<quint32>(somme) != fdat)
        return false;
    a.Donnees.append(TPlage(GrosBout(quint32(longueur - 4)) + "IDAT"));
    a.Donnees.append({debut + 12, longueur - 4});
    a.Donnees.append(TPlage(GrosBout(idat)));
    return a.Donnees.size() <= 3 * PlagesMax;
}

// Ce qu'un morceau, avant ou après IDAT, dit de l'animation ; faux si elle a trop de parties.
void Note(const char *nature, TPlage morceau, const QByteArray &debut, bool garde, bool idat,
          TAnimation &a)
{
    if (Nature(nature, "IHDR")) {
        a.Entete = debut;
    } else if (Nature(nature, "acTL")) {
        a.Vue = a.Vue || !idat;
    } else if (Nature(nature, "fcTL")) {
        if (!idat)
            a.DefautAnime = true;
        else if (a.Controle.isEmpty())
            a.Controle = debut;
        else
            a.Finie = true;
    } else if (garde && !idat && !Nature(nature, "IDAT")) {
        a.Avant.append(morceau);
    }
}

quint32 Mot(const QByteArray &octets, int position)
{
    return qFromBigEndian<quint32>(octets.constData() + position);
}

// La première trame en PNG d'une seule image, si l'animation en a une qui tient dans sa
// toile ; sinon, l'image par défaut reste celle qu'on montre.
void PremiereTrame(const TAnimation &a, TMorceauxPng &png)
{
    if (!a.Vue || a.DefautAnime || a.Controle.size() < 26 || a.Donnees.isEmpty() ||
        a.Entete.size() < 13)
        return;
    const qint64 l = Mot(a.Controle, 4), h = Mot(a.Controle, 8);
    const qint64 x = Mot(a.Controle, 12), y = Mot(a.Controle, 16);
    const qint64 lt = Mot(a.Entete, 0), ht = Mot(a.Entete, 4);
    if (l < 1 || h < 1 || x + l > lt || y + h > ht || lt > LongueurMax || ht > LongueurMax)
        return;
    QByteArray entete = a.Entete.left(13);
    entete.replace(0, 8, GrosBout(quint32(l)) + GrosBout(quint32(h)));
    png.Trame = {{0, 8}, TPlage(Morceau("IHDR", entete))};
    png.Trame += a.Avant;
    png.Trame += a.Donnees;
    png.Trame.append(TPlage(Morceau("IEND", {})));
    png.TailleTrame = QSize(int(l), int(h));
    png.Toile = QSize(int(lt), int(ht));
    png.Place = QPoint(int(x), int(y));
}

} // namespace

bool MorceauxPng(TFlux &flux, TMorceauxPng &png)
{
    char signature[8];
    if (!flux.Lit(signature, 8) || std::memcmp(signature, "\x89PNG\r\n\x1A\n", 8) != 0)
        return false;
    png.Gardees = {{0, 8}};
    TAnimation animation;
    bool idat = false;
    for (qint64 morceaux = 1;; ++morceaux) {
        const qint64 debut = flux.Position();
        if (morceaux > MorceauxMax && debut / morceaux < MorceauMoyenMin)
            return false;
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
        // Le début des morceaux qu'on lit : le profil, l'en-tête, le contrôle d'une trame.
        QByteArray lu;
        if (Nature(nature, "iCCP") || Nature(nature, "IHDR") || Nature(nature, "fcTL")) {
            if (!flux.Ajoute(lu, qMin(longueur, DebutProfil)))
                return false;
            if (Nature(nature, "iCCP"))
                garde = ProfilAdmis(lu);
        }
        if (Nature(nature, "fdAT") && animation.EnCours()) {
            if (!TrameEnIdat(flux, debut, longueur, animation))
                return false;
        } else if (!flux.Saute(longueur - lu.size() + 4)) {
            return false;
        }
        const TPlage morceau{debut, 12 + longueur};
        if (garde && !Ajoute(png.Gardees, morceau))
            return false;
        Note(nature, morceau, lu, garde, idat, animation);
        if (animation.Avant.size() > PlagesMax)
            return false;
        idat = idat || Nature(nature, "IDAT");
        if (Nature(nature, "IEND")) {
            PremiereTrame(animation, png);
            return true;
        }
    }
}

bool EstPng(QByteArrayView tete)
{
    return tete.startsWith("\x89PNG\r\n\x1A\n");
}

// Un PNG animé dont l'image par défaut n'est pas de l'animation montre sa première trame,
// posée à sa place sur une toile transparente de la taille de l'animation.
QImage LitPng(QIODevice &fichier, const TDemande &demande)
{
    TMorceauxPng png;
    {
        TSource borne(fichier, &demande.Echeance);
        TFlux flux(borne);
        if (!MorceauxPng(flux, png))
            return {};
    }
    QImage image;
    QByteArray profil; // que Qt ne lit pas : lcms le convertit
    if (png.Trame.isEmpty()) {
        TSource morceaux(fichier, &demande.Echeance, png.Gardees);
        image = DecodePng(morceaux, demande, true, profil);
    } else {
        if (!TailleAdmise(png.Toile) ||
            !ToileAdmise(png.TailleTrame, png.Toile, png.Place, demande.Cadre))
            return {};
        TSource trame(fichier, &demande.Echeance, png.Trame);
        image = SurToile(DecodePng(trame, demande, false, profil), png.Toile, png.Place);
    }
    if (!image.isNull() && !image.colorSpace().isValid() && !profil.isEmpty())
        EnSrgbParLcms(image, profil);
    return image;
}

} // namespace Photos
