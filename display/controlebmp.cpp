#include "controlebmp.h"

namespace ControleBmp {
namespace {

constexpr qint64 TailleEnteteFichier = 14;
constexpr qint64 EnteteCore = 12;
constexpr qint64 EnteteWindows = 40;
constexpr qint64 TailleMasques = 12;

enum Compression : quint32 { Brut = 0, Rle8 = 1, Rle4 = 2, Champs = 3 };

// Champs utiles de l'en-tête, élargis en 64 bits : aucun calcul ne peut déborder.
struct Entete
{
    qint64 taille = 0;
    qint64 debutDonnees = 0;
    qint64 tailleInfo = 0;
    qint64 largeur = 0;
    qint64 hauteur = 0; // négative : lignes rangées de haut en bas
    quint32 plans = 0;
    quint32 bits = 0;
    quint32 compression = Brut;
    qint64 couleurs = 0;
};

// Lecture petit-boutiste bornée : jamais d'accès hors des octets.
bool Lit(const QByteArray &octets, qint64 position, int largeur, quint32 &valeur)
{
    if (position < 0 || position + largeur > octets.size())
        return false;
    valeur = 0;
    for (int i = largeur - 1; i >= 0; --i)
        valeur = valeur << 8 | static_cast<quint8>(octets[position + i]);
    return true;
}

bool TailleInfoConnue(qint64 taille)
{
    return taille == EnteteCore || taille == EnteteWindows || taille == 52 || taille == 56 ||
           taille == 108 || taille == 124;
}

bool LitEnteteFichier(const QByteArray &octets, Entete &e)
{
    quint32 debut = 0;
    quint32 info = 0;
    if (!octets.startsWith("BM") || !Lit(octets, 10, 4, debut) || !Lit(octets, 14, 4, info))
        return false;
    e.taille = octets.size();
    e.debutDonnees = debut;
    e.tailleInfo = info;
    return TailleInfoConnue(e.tailleInfo) && TailleEnteteFichier + e.tailleInfo <= e.taille;
}

// En-tête OS/2 : côtés sur 16 bits, jamais compressé ni de haut en bas.
bool LitEnteteCore(const QByteArray &octets, Entete &e)
{
    quint32 largeur = 0;
    quint32 hauteur = 0;
    if (!Lit(octets, 18, 2, largeur) || !Lit(octets, 20, 2, hauteur) ||
        !Lit(octets, 22, 2, e.plans) || !Lit(octets, 24, 2, e.bits))
        return false;
    e.largeur = largeur;
    e.hauteur = hauteur;
    return true;
}

bool LitEnteteWindows(const QByteArray &octets, Entete &e)
{
    quint32 largeur = 0;
    quint32 hauteur = 0;
    quint32 couleurs = 0;
    if (!Lit(octets, 18, 4, largeur) || !Lit(octets, 22, 4, hauteur) ||
        !Lit(octets, 26, 2, e.plans) || !Lit(octets, 28, 2, e.bits) ||
        !Lit(octets, 30, 4, e.compression) || !Lit(octets, 46, 4, couleurs))
        return false;
    e.largeur = static_cast<qint32>(largeur);
    e.hauteur = static_cast<qint32>(hauteur);
    e.couleurs = couleurs;
    return true;
}

bool LitEntete(const QByteArray &octets, Entete &e)
{
    if (!LitEnteteFichier(octets, e))
        return false;
    return e.tailleInfo == EnteteCore ? LitEnteteCore(octets, e) : LitEnteteWindows(octets, e);
}

bool DimensionsRaisonnables(const Entete &e)
{
    const qint64 hauteur = qAbs(e.hauteur);
    return e.largeur > 0 && hauteur > 0 && e.largeur <= CoteMax && hauteur <= CoteMax &&
           e.largeur * hauteur <= PixelsMax;
}

bool ProfondeurConnue(quint32 bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Une image compressée ne peut pas être rangée de haut en bas.
bool CodageConnu(const Entete &e)
{
    if (e.plans != 1 || !ProfondeurConnue(e.bits))
        return false;
    switch (e.compression) {
    case Brut:
        return true;
    case Rle8:
        return e.bits == 8 && e.hauteur > 0;
    case Rle4:
        return e.bits == 4 && e.hauteur > 0;
    case Champs:
        return e.bits == 16 || e.bits == 32;
    }
    return false;
}

// Après un en-tête de 40 octets, les trois masques le suivent ; les plus grands les contiennent.
qint64 FinEntetes(const Entete &e)
{
    const bool masquesApres = e.compression == Champs && e.tailleInfo == EnteteWindows;
    return TailleEnteteFichier + e.tailleInfo + (masquesApres ? TailleMasques : 0);
}

// Qt ignore le nombre de couleurs au-delà de 8 bits : pas de palette à loger.
qint64 EntreesPalette(const Entete &e)
{
    if (e.bits > 8)
        return 0;
    return e.couleurs == 0 ? 1LL << e.bits : e.couleurs;
}

// Qt ne revient pas en arrière : une palette qui chevauche les pixels décalerait leur lecture.
bool PaletteTient(const Entete &e)
{
    if (e.bits <= 8 && e.couleurs > 1LL << e.bits)
        return false;
    const qint64 entree = e.tailleInfo == EnteteCore ? 3 : 4;
    const qint64 fin = FinEntetes(e) + EntreesPalette(e) * entree;
    return fin <= e.debutDonnees && e.debutDonnees < e.taille;
}

// La dernière ligne compte son rembourrage : Qt la lit en entier ou pas du tout.
bool DonneesBrutesCompletes(const Entete &e)
{
    const qint64 pas = (e.largeur * e.bits + 31) / 32 * 4;
    return e.debutDonnees + pas * qAbs(e.hauteur) <= e.taille;
}

// Parcours d'un flux RLE : chaque pixel doit être écrit une fois, dans l'ordre du flux.
struct FluxRle
{
    const QByteArray &octets;
    qint64 position;
    qint64 largeur;
    qint64 hauteur;
    bool quatreBits;
    qint64 x = 0;
    qint64 y = 0;
};

enum class Suite { Continue, Fin, Faute };

bool Present(const FluxRle &f, qint64 longueur)
{
    return f.position + longueur <= f.octets.size();
}

quint8 Octet(const FluxRle &f, qint64 decalage)
{
    return static_cast<quint8>(f.octets[f.position + decalage]);
}

// Qt tronque en silence une suite trop longue : on la refuse.
bool Ecrit(FluxRle &f, qint64 pixels)
{
    if (f.y >= f.hauteur || f.x + pixels > f.largeur)
        return false;
    f.x += pixels;
    return true;
}

Suite Avance(FluxRle &f, qint64 longueur)
{
    f.position += longueur;
    return Suite::Continue;
}

// Quitter une ligne inachevée laisserait ses derniers pixels non écrits.
Suite FinDeLigne(FluxRle &f)
{
    if (f.x != f.largeur || f.y >= f.hauteur)
        return Suite::Faute;
    f.x = 0;
    ++f.y;
    return Avance(f, 2);
}

Suite FinDImage(const FluxRle &f)
{
    const bool complete = f.y * f.largeur + f.x == f.largeur * f.hauteur;
    return complete ? Suite::Fin : Suite::Faute;
}

// Qt ne remplit pas les pixels sautés : seul un déplacement nul est admis.
Suite Deplacement(FluxRle &f)
{
    if (!Present(f, 4) || Octet(f, 2) != 0 || Octet(f, 3) != 0)
        return Suite::Faute;
    return Avance(f, 4);
}

// Les pixels d'une suite absolue sont rembourrés à 16 bits.
Suite SuiteAbsolue(FluxRle &f, qint64 pixels)
{
    const qint64 octets = f.quatreBits ? (pixels + 1) / 2 : pixels;
    const qint64 longueur = 2 + (octets + 1) / 2 * 2;
    if (!Present(f, longueur) || !Ecrit(f, pixels))
        return Suite::Faute;
    return Avance(f, longueur);
}

Suite Echappement(FluxRle &f)
{
    switch (Octet(f, 1)) {
    case 0:
        return FinDeLigne(f);
    case 1:
        return FinDImage(f);
    case 2:
        return Deplacement(f);
    default:
        return SuiteAbsolue(f, Octet(f, 1));
    }
}

Suite Etape(FluxRle &f)
{
    if (!Present(f, 2))
        return Suite::Faute;
    if (Octet(f, 0) == 0)
        return Echappement(f);
    if (!Ecrit(f, Octet(f, 0)))
        return Suite::Faute;
    return Avance(f, 2);
}

// Chaque étape avance d'au moins deux octets : le parcours finit toujours.
bool FluxRleComplet(const QByteArray &octets, const Entete &e)
{
    FluxRle flux{octets, e.debutDonnees, e.largeur, e.hauteur, e.compression == Rle4};
    Suite suite = Suite::Continue;
    while (suite == Suite::Continue)
        suite = Etape(flux);
    return suite == Suite::Fin;
}

bool DonneesCompletes(const QByteArray &octets, const Entete &e)
{
    if (e.compression == Rle8 || e.compression == Rle4)
        return FluxRleComplet(octets, e);
    return DonneesBrutesCompletes(e);
}

} // namespace

bool BitmapComplet(const QByteArray &octets)
{
    Entete e;
    return LitEntete(octets, e) && DimensionsRaisonnables(e) && CodageConnu(e) && PaletteTient(e) &&
           DonneesCompletes(octets, e);
}

} // namespace ControleBmp
