#include "entete.h"

#include "bitmap/limites.h"

#include <bit>
#include <cstring>

namespace Bitmap {
namespace {

constexpr qint64 TailleEnteteFichier = 14;
constexpr qint64 EnteteCore = 12;
constexpr qint64 EnteteWindows = 40;
constexpr qint64 EnteteGrand = 124;

enum class Famille { Core, Os2, Windows };

bool FamilleDe(qint64 taille, Famille &famille)
{
    if (taille == EnteteCore)
        famille = Famille::Core;
    else if (taille == 40 || taille == 52 || taille == 56 || taille == 108 || taille == 124)
        famille = Famille::Windows;
    else if (taille >= 16 && taille <= 64)
        famille = Famille::Os2;
    else
        return false;
    return true;
}

// Les champs bruts des en-têtes ; ceux qu'un en-tête court n'a pas valent 0.
struct Champs
{
    Famille famille = Famille::Windows;
    qint64 taille = 0;
    qint64 debut = 0;
    qint64 largeur = 0;
    qint64 hauteur = 0;
    quint32 plans = 0;
    quint32 bits = 0;
    quint32 compression = 0;
    quint32 couleurs = 0;
    quint32 masques[4] = {};
    EspaceCouleurs espace;
};

// Les champs de l'espace de couleurs, aux mêmes places dans les en-têtes de version 4 et 5.
void LitEspace(const uchar *info, qint64 taille, EspaceCouleurs &e)
{
    if (taille != 108 && taille != EnteteGrand)
        return;
    e.TailleInfo = quint32(taille);
    e.Type = Mot32(info + 56);
    for (int i = 0; i < 9; ++i)
        e.Primaires[i] = Mot32(info + 60 + 4 * i);
    for (int i = 0; i < 3; ++i)
        e.Gammas[i] = Mot32(info + 96 + 4 * i);
    e.DebutProfil = Mot32(info + 112);
    e.TailleProfil = Mot32(info + 116);
}

void LitInfo(const uchar *info, Champs &c)
{
    if (c.famille == Famille::Core) {
        c.largeur = Mot16(info + 4);
        c.hauteur = Mot16(info + 6);
        c.plans = Mot16(info + 8);
        c.bits = Mot16(info + 10);
        return;
    }
    c.largeur = static_cast<qint32>(Mot32(info + 4));
    c.hauteur = static_cast<qint32>(Mot32(info + 8));
    c.plans = Mot16(info + 12);
    c.bits = Mot16(info + 14);
    c.compression = Mot32(info + 16);
    c.couleurs = Mot32(info + 32);
    if (c.famille == Famille::Windows)
        for (int i = 0; i < 4; ++i)
            c.masques[i] = Mot32(info + 40 + 4 * i);
}

bool LitChamps(TOctets &octets, Champs &c)
{
    const uchar *p = octets.Prends(TailleEnteteFichier + 4);
    if (!p || p[0] != 'B' || p[1] != 'M')
        return false;
    c.debut = Mot32(p + 10);
    c.taille = Mot32(p + 14);
    if (!FamilleDe(c.taille, c.famille) || !(p = octets.Prends(c.taille - 4)))
        return false;
    uchar info[EnteteGrand] = {};
    std::memcpy(info + 4, p, static_cast<size_t>(c.taille - 4));
    LitInfo(info, c);
    LitEspace(info, c.taille, c.espace);
    return true;
}

bool Admis(const Champs &c)
{
    const qint64 hauteur = qAbs(c.hauteur);
    const bool bits = c.bits == 1 || c.bits == 2 || c.bits == 4 || c.bits == 8 || c.bits == 16 ||
                      c.bits == 24 || c.bits == 32;
    return c.plans == 1 && bits && c.largeur > 0 && hauteur > 0 && c.largeur <= CoteMax &&
           hauteur <= CoteMax && c.largeur * hauteur <= PixelsMax;
}

// La compression doit aller avec la profondeur. Pour OS/2, 3 et 4 sont Huffman et RLE 24 bits ;
// pour Windows, 4 et 5 sont un JPEG ou un PNG enfermé, 6 les masques avec alpha.
bool CodageDe(const Champs &c, Codage &codage)
{
    const bool champs = c.famille == Famille::Windows && (c.compression == 3 || c.compression == 6);
    if (c.compression == 0)
        codage = Codage::Brut;
    else if (c.compression == 1 && c.bits == 8)
        codage = Codage::Rle8;
    else if (c.compression == 2 && c.bits == 4)
        codage = Codage::Rle4;
    else if (champs && (c.bits == 16 || c.bits == 32))
        codage = Codage::Champs;
    else
        return false;
    // Un flux RLE se lit toujours de bas en haut.
    return c.hauteur > 0 || codage == Codage::Brut || codage == Codage::Champs;
}

// Un canal de n bits s'élargit à 8 en répétant ses bits hauts : le plein devient 255.
void PrepareCanal(quint32 masque, Canal &canal)
{
    const int n = std::popcount(masque);
    const int garde = qMin(n, 8);
    canal.Decalage = masque ? std::countr_zero(masque) + n - garde : 0;
    canal.Masque = garde ? (1u << garde) - 1 : 0;
    canal.Elargi.fill(0);
    if (garde == 0)
        return;
    for (quint32 v = 0; v <= canal.Masque; ++v) {
        int valeur = 0;
        for (int rempli = 0; rempli < 8; rempli += garde)
            valeur |=
                8 - rempli - garde >= 0 ? v << (8 - rempli - garde) : v >> (garde - (8 - rempli));
        canal.Elargi[v] = static_cast<quint8>(valeur);
    }
}

bool Contigu(quint32 masque)
{
    return masque == 0 || std::has_single_bit((masque >> std::countr_zero(masque)) + 1ull);
}

bool PrepareMasques(const quint32 (&masques)[4], int compte, Entete &e)
{
    quint32 vus = 0;
    for (int i = 0; i < compte; ++i) {
        if (!Contigu(masques[i]) || (vus & masques[i]))
            return false;
        vus |= masques[i];
    }
    for (int i = 0; i < 3; ++i)
        PrepareCanal(masques[i], e.Canaux[i]);
    PrepareCanal(compte == 4 ? masques[3] : 0, e.Alpha);
    e.CanauxOrdinaires =
        e.Bits == 32 && masques[0] == 0xFF0000 && masques[1] == 0xFF00 && masques[2] == 0xFF;
    return true;
}

// Les masques suivent un en-tête de 40 octets et sont dans les plus grands ; sans eux, le
// 16 bits est du 5-5-5 et le 32 bits du 8-8-8, son octet haut pouvant porter l'alpha.
bool LitMasques(TOctets &octets, Champs &c, Entete &e, qint64 &finEntetes)
{
    finEntetes = TailleEnteteFichier + c.taille;
    if (e.Bits != 16 && e.Bits != 32)
        return true;
    int compte = 3;
    if (e.Compression != Codage::Champs) {
        c.masques[0] = e.Bits == 16 ? 0x7C00 : 0xFF0000;
        c.masques[1] = e.Bits == 16 ? 0x03E0 : 0xFF00;
        c.masques[2] = e.Bits == 16 ? 0x001F : 0xFF;
        c.masques[3] = e.Bits == 16 ? 0 : 0xFF000000;
        compte = 4;
    } else if (c.taille == EnteteWindows) {
        compte = c.compression == 6 ? 4 : 3;
        const uchar *p = octets.Prends(4 * compte);
        if (!p)
            return false;
        for (int i = 0; i < compte; ++i)
            c.masques[i] = Mot32(p + 4 * i);
        finEntetes += 4 * compte;
    } else {
        compte = c.taille >= 56 ? 4 : 3;
    }
    return PrepareMasques(c.masques, compte, e);
}

// Une palette annonce au plus 2^bits entrées ; celles qui ne tiennent pas avant les pixels
// ne sont pas là, et tout indice sans entrée donne du noir.
bool LitPalette(TOctets &octets, const Champs &c, Entete &e, qint64 finEntetes)
{
    e.Palette.fill(qRgb(0, 0, 0));
    if (e.Bits > 8)
        return true;
    const qint64 maximum = 1LL << e.Bits;
    if (c.couleurs > maximum)
        return false;
    const qint64 entree = c.famille == Famille::Core ? 3 : 4;
    const qint64 entrees =
        qMin(c.couleurs == 0 ? maximum : c.couleurs, (c.debut - finEntetes) / entree);
    const uchar *p = octets.Prends(entrees * entree);
    if (!p)
        return false;
    for (qint64 i = 0; i < entrees; ++i, p += entree)
        e.Palette[i] = qRgb(p[2], p[1], p[0]);
    return true;
}

} // namespace

bool LitEntete(TOctets &octets, Entete &e)
{
    Champs c;
    if (!LitChamps(octets, c) || !Admis(c) || !CodageDe(c, e.Compression))
        return false;
    e.Largeur = c.largeur;
    e.Hauteur = qAbs(c.hauteur);
    e.HautEnBas = c.hauteur < 0;
    e.Bits = static_cast<int>(c.bits);
    e.DebutDonnees = c.debut;
    e.Espace = c.espace;
    qint64 finEntetes = 0;
    if (!LitMasques(octets, c, e, finEntetes) || c.debut < finEntetes)
        return false;
    return LitPalette(octets, c, e, finEntetes) && octets.VaA(c.debut);
}

} // namespace Bitmap
