// Le parcours d'un flux WebP sans perte, jusqu'à ce qu'il dise ce que coûteront ses codes de
// Huffman : les codes se lisent comme les lit libwebp, et les pixels des images des
// transformations, qui précèdent, se décodent sans être écrits nulle part.
#include "vp8l.h"

#include <QVarLengthArray>
#include <array>

namespace Photos {
namespace {

constexpr int LongueurMax = 15;
constexpr int Verts = 256 + 24, Distances = 40;
// La table d'un groupe de codes, en entrées de 4 octets, selon les bits du cache (0 : sans),
// et la tête du groupe : les mêmes que celles de libwebp.
constexpr std::array<int, 12> Table = {2954, 2956, 2958, 2962, 2970, 2986,
                                       3018, 3082, 3210, 3466, 3978, 5002};
constexpr qint64 TeteGroupe = 568;

// Les bits du flux, du poids faible de chaque octet au poids fort ; au-delà de la fin, des
// zéros, et le flux est dit épuisé.
class TBits
{
public:
    TBits(const uchar *octets, qsizetype n) : octets(octets), n(n) {}

    quint32 Lit(int nombre)
    {
        while (enReserve < nombre) {
            if (position < n)
                reserve |= quint64(octets[position]) << enReserve;
            else
                epuise = true;
            ++position;
            enReserve += 8;
        }
        const quint32 valeur = quint32(reserve & ((quint64(1) << nombre) - 1));
        reserve >>= nombre;
        enReserve -= nombre;
        return valeur;
    }
    bool Epuise() const { return epuise; }

private:
    const uchar *const octets;
    const qsizetype n;
    qsizetype position = 0;
    quint64 reserve = 0;
    int enReserve = 0;
    bool epuise = false;
};

// Un code de Huffman canonique, décodé bit après bit : assez vite pour les petites images.
class TCode
{
public:
    // Faux si les longueurs ne forment pas un code (trop de codes d'une longueur, aucun).
    bool Construit(const quint8 *longueurs, int taille)
    {
        nombres.fill(0);
        for (int s = 0; s < taille; ++s)
            ++nombres[longueurs[s]];
        nombres[0] = 0;
        int libres = 1, total = 0;
        for (int l = 1; l <= LongueurMax; ++l) {
            libres = 2 * libres - nombres[l];
            if (libres < 0)
                return false;
            total += nombres[l];
        }
        std::array<int, LongueurMax + 2> debut{};
        for (int l = 1; l <= LongueurMax; ++l)
            debut[l + 1] = debut[l] + nombres[l];
        symboles.resize(total);
        for (int s = 0; s < taille; ++s)
            if (longueurs[s])
                symboles[debut[longueurs[s]]++] = quint16(s);
        unique = total == 1 ? symboles[0] : -1;
        return total > 0;
    }

    // Le symbole suivant, ou -1 pour un code qui n'en désigne aucun.
    int Decode(TBits &bits) const
    {
        if (unique >= 0)
            return unique;
        int code = 0, premier = 0, index = 0;
        for (int l = 1; l <= LongueurMax; ++l) {
            code |= int(bits.Lit(1));
            if (code - nombres[l] < premier)
                return symboles[index + code - premier];
            index += nombres[l];
            premier = (premier + nombres[l]) << 1;
            code <<= 1;
        }
        return -1;
    }

private:
    std::array<int, LongueurMax + 1> nombres{};
    QVarLengthArray<quint16, 512> symboles;
    int unique = -1;
};

// L'ordre des longueurs du code des longueurs.
constexpr int Ordre[19] = {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

bool LongueursNormales(TBits &bits, int taille, quint8 *longueurs)
{
    quint8 duCode[19] = {};
    const int nombre = int(bits.Lit(4)) + 4;
    for (int i = 0; i < nombre; ++i)
        duCode[Ordre[i]] = quint8(bits.Lit(3));
    TCode code;
    if (!code.Construit(duCode, 19))
        return false;
    int maximum = taille;
    if (bits.Lit(1)) {
        const int largeur = 2 + 2 * int(bits.Lit(3));
        maximum = 2 + int(bits.Lit(largeur));
        if (maximum > taille)
            return false;
    }
    int precedente = 8;
    for (int s = 0; s < taille && maximum-- > 0 && !bits.Epuise();) {
        const int jeton = code.Decode(bits);
        if (jeton < 0)
            return false;
        if (jeton < 16) {
            longueurs[s++] = quint8(jeton);
            if (jeton)
                precedente = jeton;
            continue;
        }
        const int extra = jeton == 16 ? 2 : jeton == 17 ? 3 : 7;
        const int fois = int(bits.Lit(extra)) + (jeton == 18 ? 11 : 3);
        if (s + fois > taille)
            return false;
        for (int i = 0; i < fois; ++i)
            longueurs[s++] = quint8(jeton == 16 ? precedente : 0);
    }
    return !bits.Epuise();
}

bool LitCode(TBits &bits, int taille, TCode &code)
{
    QVarLengthArray<quint8, 512> longueurs(taille, 0);
    if (bits.Lit(1)) {
        const int nombre = int(bits.Lit(1)) + 1;
        for (int i = 0; i < nombre; ++i) {
            const int s = int(bits.Lit(i == 0 && !bits.Lit(1) ? 1 : 8));
            if (s >= taille)
                return false;
            longueurs[s] = 1;
        }
    } else if (!LongueursNormales(bits, taille, longueurs.data())) {
        return false;
    }
    return !bits.Epuise() && code.Construit(longueurs.data(), taille);
}

int Arrondi(int cote, int bits)
{
    return (cote + (1 << bits) - 1) >> bits;
}

// La longueur d'une copie (ou sa distance) que dit ce symbole et ses bits en plus.
void PasseValeur(TBits &bits, int symbole, qint64 &valeur)
{
    if (symbole < 4) {
        valeur = symbole + 1;
        return;
    }
    const int extra = (symbole - 2) >> 1;
    valeur = qint64((2 + (symbole & 1)) << extra) + bits.Lit(extra) + 1;
}

class TParcours
{
public:
    TParcours(TBits &bits, const TEcheance &echeance) : bits(bits), echeance(echeance) {}

    // Une image annexe (sans transformations ni image d'entropie), ses pixels passés.
    bool Annexe(int largeur, int hauteur, TFluxSansPerte &flux);
    // L'image elle-même, jusqu'à ses groupes de codes.
    bool Principale(QSize taille, TFluxSansPerte &flux);

private:
    bool Cache(int &bitsCache);
    bool Transformation(int &largeur, int hauteur, TFluxSansPerte &flux);

    unsigned vues = 0; // les transformations déjà lues

    TBits &bits;
    const TEcheance &echeance;
};

bool TParcours::Cache(int &bitsCache)
{
    bitsCache = 0;
    if (!bits.Lit(1))
        return true;
    bitsCache = int(bits.Lit(4));
    return bitsCache >= 1 && bitsCache <= 11;
}

bool TParcours::Annexe(int largeur, int hauteur, TFluxSansPerte &flux)
{
    int bitsCache = 0;
    if (!Cache(bitsCache))
        return false;
    const int cache = bitsCache ? 1 << bitsCache : 0;
    TCode vert, rouge, bleu, alpha, distance;
    if (!LitCode(bits, Verts + cache, vert) || !LitCode(bits, 256, rouge) ||
        !LitCode(bits, 256, bleu) || !LitCode(bits, 256, alpha) ||
        !LitCode(bits, Distances, distance))
        return false;
    const qint64 pixels = qint64(largeur) * hauteur;
    flux.PixelsAnnexes += pixels;
    for (qint64 p = 0, prochain = 0; p < pixels;) {
        if (p >= prochain) {
            if (bits.Epuise() || echeance.Depassee())
                return false;
            prochain = p + 65536;
        }
        const int v = vert.Decode(bits);
        if (v < 0)
            return false;
        if (v < 256) {
            if (rouge.Decode(bits) < 0 || bleu.Decode(bits) < 0 || alpha.Decode(bits) < 0)
                return false;
            ++p;
        } else if (v < Verts) {
            qint64 longueur = 0, loin = 0;
            PasseValeur(bits, v - 256, longueur);
            const int d = distance.Decode(bits);
            if (d < 0)
                return false;
            PasseValeur(bits, d, loin);
            if (longueur > pixels - p)
                return false;
            p += longueur;
        } else {
            ++p; // un index du cache : le code l'a déjà borné
        }
    }
    return !bits.Epuise();
}

bool TParcours::Transformation(int &largeur, int hauteur, TFluxSansPerte &flux)
{
    const unsigned nature = bits.Lit(2);
    if (vues & 1u << nature)
        return false; // chaque transformation au plus une fois, comme le veut libwebp
    vues |= 1u << nature;
    switch (nature) {
    case 0:   // prédiction
    case 1: { // couleurs croisées
        const int b = int(bits.Lit(3)) + 2;
        return Annexe(Arrondi(largeur, b), Arrondi(hauteur, b), flux);
    }
    case 2: // vert soustrait
        return true;
    default: { // palette
        const int couleurs = int(bits.Lit(8)) + 1;
        const int b = couleurs > 16 ? 0 : couleurs > 4 ? 1 : couleurs > 2 ? 2 : 3;
        if (!Annexe(couleurs, 1, flux))
            return false;
        largeur = Arrondi(largeur, b);
        return true;
    }
    }
}

bool TParcours::Principale(QSize taille, TFluxSansPerte &flux)
{
    int largeur = taille.width();
    while (bits.Lit(1))
        if (!Transformation(largeur, taille.height(), flux))
            return false;
    if (!Cache(flux.BitsCache))
        return false;
    if (bits.Lit(1)) {
        const int b = int(bits.Lit(3)) + 2;
        // Sa taille suffit : ses pixels ne sont pas décodés, libwebp le fera.
        const qint64 pixels = qint64(Arrondi(largeur, b)) * Arrondi(taille.height(), b);
        flux.PixelsAnnexes += pixels;
        flux.Groupes = qMin<qint64>(pixels, 65536);
    }
    return !bits.Epuise();
}

} // namespace

bool LitFluxSansPerte(const uchar *octets, qsizetype n, QSize taille, const TEcheance &echeance,
                      TFluxSansPerte &flux)
{
    TBits bits(octets, n);
    return TParcours(bits, echeance).Principale(taille, flux);
}

qint64 OctetsHuffman(const TFluxSansPerte &flux)
{
    return flux.Groupes * (4 * qint64(Table[size_t(flux.BitsCache)]) + TeteGroupe);
}

} // namespace Photos
