// Les TIFF, lus par libtiff avec nos propres fonctions de lecture (une lecture courte est la
// fin des données : libtiff échoue proprement, jamais au milieu d'une bande avec -1) et nos
// propres gestionnaires (rien sur la sortie d'erreur ; une erreur de libtiff est un refus).
// Le premier répertoire est parcouru avant l'ouverture ; l'image se lit ligne à ligne, ou
// bande à bande et tuile à tuile, dans des tampons bornés, posée à mesure dans l'image de
// sortie, déjà orientée, en 8 bits par échantillon ; l'échéance est vue entre deux lignes.
#include "tiff.h"

#include "images/commun/ajustement.h"
#include "images/commun/bornes.h"
#include "images/commun/cmjn.h"
#include "images/commun/refus.h"

#include <QColorSpace>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <tiffio.h>
#include <vector>

namespace Photos {
namespace {

// Ce que libtiff peut allouer d'un coup (une bande compressée, une tuile, une étiquette) :
// la marge d'une lecture.
constexpr tmsize_t AllocationMax = 64LL * 1024 * 1024;
// Les lignes tournées d'un quart de tour ensemble : chaque ligne de sortie en reçoit autant de
// pixels à la suite (par 16, la rotation doublait le temps de lecture, les pages de l'image
// visitées une à une).
constexpr int Paquet = 64;

// Le fichier, tel que libtiff le lit, et ce qu'il en a dit.
struct TClient
{
    QIODevice &fichier;
    const TEcheance &echeance;
    bool erreur = false;
};

TClient &Client(thandle_t h)
{
    return *static_cast<TClient *>(h);
}

// Jamais -1 : ce qui a été lu, moins qu'il n'en voulait à la fin du fichier, et rien passé
// l'échéance. libtiff le voit et échoue.
tmsize_t Lit(thandle_t h, void *donnees, tmsize_t n)
{
    TClient &c = Client(h);
    if (n <= 0 || c.echeance.Depassee())
        return 0;
    tmsize_t lus = 0;
    while (lus < n) {
        const qint64 obtenus = c.fichier.read(static_cast<char *>(donnees) + lus, n - lus);
        if (obtenus <= 0)
            break;
        lus += obtenus;
    }
    return lus;
}

tmsize_t Ecrit(thandle_t, void *, tmsize_t)
{
    return 0;
}

toff_t Cherche(thandle_t h, toff_t position, int depuis)
{
    QIODevice &f = Client(h).fichier;
    const qint64 base = depuis == SEEK_CUR ? f.pos() : depuis == SEEK_END ? f.size() : 0;
    if (position > toff_t(f.size()))
        return toff_t(-1);
    const qint64 visee = base + qint64(position);
    if (visee < 0 || visee > f.size() || !f.seek(visee))
        return toff_t(-1);
    return toff_t(visee);
}

int Ferme(thandle_t)
{
    return 0;
}

toff_t Taille(thandle_t h)
{
    return toff_t(Client(h).fichier.size());
}

int Projette(thandle_t, void **, toff_t *)
{
    return 0;
}

void Libere(thandle_t, void *, toff_t) {}

int Erreur(TIFF *, void *client, const char *, const char *, va_list)
{
    static_cast<TClient *>(client)->erreur = true;
    return 1;
}

int Avertissement(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// Ce qui passerait encore par les gestionnaires communs ne s'imprime pas non plus.
void TaitLesGestionnairesCommuns()
{
    static std::once_flag tus;
    std::call_once(tus, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

struct TFermeTiff
{
    void operator()(TIFF *t) const { TIFFClose(t); }
};
using TTiff = std::unique_ptr<TIFF, TFermeTiff>;

TTiff Ouvre(TClient &client)
{
    TaitLesGestionnairesCommuns();
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return {};
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, AllocationMax);
    TIFFOpenOptionsSetErrorHandlerExtR(options, Erreur, &client);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Avertissement, nullptr);
    // « m » : jamais projeté en mémoire, tout passe par Lit.
    TTiff tiff(TIFFClientOpenExt("tiff", "rm", &client, Lit, Ecrit, Cherche, Ferme, Taille,
                                 Projette, Libere, options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

// Ce que sont les échantillons d'un pixel, et ce qu'on en fait.
enum class TGenre { Gris, GrisAlpha, Palette, Rvb, Cmjn };

struct TDisposition
{
    TGenre Genre = TGenre::Gris;
    int Bits = 8;
    int Echantillons = 1; // par pixel, dans les données
    int Alpha = -1;       // le rang de l'alpha, s'il y en a un
    bool Premultiplie = false;
    bool Inverse = false; // le blanc à zéro
    QList<QRgb> Palette;
    const TVersSrgb *Profil = nullptr; // le CMJN converti par le profil du fichier, s'il en a un

    int OctetsSortie() const { return Genre == TGenre::Gris || Genre == TGenre::Palette ? 1 : 4; }
    QImage::Format Format() const
    {
        switch (Genre) {
        case TGenre::Gris:
            return QImage::Format_Grayscale8;
        case TGenre::Palette:
            return QImage::Format_Indexed8;
        default:
            return Alpha < 0      ? QImage::Format_RGB32
                   : Premultiplie ? QImage::Format_ARGB32_Premultiplied
                                  : QImage::Format_ARGB32;
        }
    }
};

inline uchar Huit(uchar v)
{
    return v;
}

inline uchar Huit(quint16 v)
{
    return uchar((quint32(v) * 255 + 32767) / 65535);
}

// Les pixels de couleur, opaques ou non ; les réglages en variables locales, que les écritures
// dans la sortie ne forcent pas à relire.
template <typename T> void ConvertitCouleurs(const TDisposition &d, const T *s, int n, QRgb *rgb)
{
    const int e = d.Echantillons, rangAlpha = d.Alpha;
    const bool premultiplie = d.Premultiplie, inverse = d.Inverse;
    const auto composante = [premultiplie](int v, int a) { return premultiplie ? qMin(v, a) : v; };
    switch (d.Genre) {
    case TGenre::GrisAlpha:
        for (int i = 0; i < n; ++i, s += e) {
            const int a = Huit(s[rangAlpha]);
            const int g = composante(inverse ? 255 - Huit(s[0]) : Huit(s[0]), a);
            rgb[i] = qRgba(g, g, g, a);
        }
        break;
    case TGenre::Rvb:
        if (rangAlpha < 0) {
            for (int i = 0; i < n; ++i, s += e)
                rgb[i] = qRgb(Huit(s[0]), Huit(s[1]), Huit(s[2]));
            break;
        }
        for (int i = 0; i < n; ++i, s += e) {
            const int a = Huit(s[rangAlpha]);
            rgb[i] = qRgba(composante(Huit(s[0]), a), composante(Huit(s[1]), a),
                           composante(Huit(s[2]), a), a);
        }
        break;
    default:
        if (d.Profil) {
            // Ramené à 8 bits dans la sortie même, que lcms convertit sur place.
            auto *cmjn = reinterpret_cast<uchar *>(rgb);
            for (int i = 0; i < n; ++i, s += e)
                for (int c = 0; c < 4; ++c)
                    cmjn[4 * i + c] = Huit(s[c]);
            d.Profil->Convertit(cmjn, rgb, n);
            break;
        }
        // Sans profil, comme libtiff le convertit.
        for (int i = 0; i < n; ++i, s += e) {
            const int k = 255 - Huit(s[3]);
            rgb[i] = qRgb(k * (255 - Huit(s[0])) / 255, k * (255 - Huit(s[1])) / 255,
                          k * (255 - Huit(s[2])) / 255);
        }
        break;
    }
}

// Une ligne de n pixels d'échantillons de 8 ou 16 bits, entrelacés, en pixels de sortie.
template <typename T> void Convertit(const TDisposition &d, const T *s, int n, uchar *sortie)
{
    const int e = d.Echantillons;
    if (d.Genre == TGenre::Palette) {
        for (int i = 0; i < n; ++i, s += e)
            sortie[i] = uchar(s[0]);
    } else if (d.Genre == TGenre::Gris) {
        const uchar blanc = d.Inverse ? 255 : 0;
        for (int i = 0; i < n; ++i, s += e)
            sortie[i] = uchar(blanc ^ Huit(s[0]));
    } else {
        ConvertitCouleurs(d, s, n, reinterpret_cast<QRgb *>(sortie));
    }
}

// Des échantillons de 1, 2 ou 4 bits, un par pixel (gris ou palette).
void ConvertitBits(const TDisposition &d, const uchar *s, int n, uchar *sortie)
{
    const int bits = d.Bits, masque = (1 << bits) - 1, parOctet = 8 / bits;
    for (int i = 0; i < n; ++i) {
        const int v = s[i / parOctet] >> (8 - bits * (i % parOctet + 1)) & masque;
        if (d.Genre == TGenre::Palette)
            sortie[i] = uchar(v);
        else
            sortie[i] = uchar(d.Inverse ? 255 - v * 255 / masque : v * 255 / masque);
    }
}

// Des échantillons d'une autre profondeur (10, 12 ou 14 bits, d'appareils et de scanners),
// serrés octet après octet : dépliés, et ramenés à 16 bits sauf l'index d'une palette.
void Deplie(const TDisposition &d, const uchar *s, int valeurs, quint16 *deplies)
{
    const int bits = d.Bits;
    const quint32 max = (1u << bits) - 1;
    quint32 reserve = 0;
    int dans = 0; // les bits de la réserve pas encore pris
    for (int i = 0; i < valeurs; ++i) {
        while (dans < bits) {
            reserve = reserve << 8 | *s++;
            dans += 8;
        }
        dans -= bits;
        const quint32 v = reserve >> dans & max;
        deplies[i] = quint16(d.Genre == TGenre::Palette ? v : (v * 65535 + max / 2) / max);
    }
}

// deplies : la place d'une ligne d'échantillons de 16 bits, pour les profondeurs dépliées.
void ConvertitLigne(const TDisposition &d, const uchar *s, int n, uchar *sortie,
                    std::vector<quint16> &deplies)
{
    if (d.Bits == 16) {
        Convertit(d, reinterpret_cast<const quint16 *>(s), n, sortie);
    } else if (d.Bits == 8) {
        Convertit(d, s, n, sortie);
    } else if (d.Echantillons == 1 && 8 % d.Bits == 0) {
        ConvertitBits(d, s, n, sortie);
    } else {
        deplies.resize(size_t(n) * size_t(d.Echantillons));
        Deplie(d, s, n * d.Echantillons, deplies.data());
        Convertit(d, deplies.data(), n, sortie);
    }
}

// Les pixels convertis posés dans l'image de sortie à leur place une fois orientée (1 à 8,
// comme EXIF). Un quart de tour écrit chaque ligne du fichier dans une colonne : les lignes
// qui se suivent sont gardées par paquets, pour écrire ensuite un morceau de ligne à la fois.
class TPose
{
public:
    TPose(QImage &image, QSize stockee, int orientation, int octets)
        : image(image), l(stockee.width()), h(stockee.height()), orientation(orientation),
          octets(octets), pas(qsizetype(stockee.width()) * octets),
          paquet(size_t(pas) * (orientation >= 5 ? Paquet : 1))
    {
    }

    // Là où convertir n pixels depuis (x, y) : droit dans l'image quand ils s'y suivent.
    uchar *Tampon(int x, int y, int n)
    {
        if (orientation == 1)
            return image.scanLine(y) + qsizetype(x) * octets;
        if (orientation == 4)
            return image.scanLine(h - 1 - y) + qsizetype(x) * octets;
        if (orientation < 5)
            return paquet.data();
        if (lignes > 0 && (x != x0 || n != n0 || y != y0 + lignes || lignes == Paquet))
            Vide();
        if (lignes == 0)
            x0 = x, y0 = y, n0 = n;
        return paquet.data() + lignes * pas;
    }

    // Les n pixels convertis dans Tampon(x, y, n), mis à leur place.
    void Pose(int x, int y, int n)
    {
        if (orientation >= 5) {
            ++lignes;
            return;
        }
        if (orientation == 1 || orientation == 4)
            return;
        uchar *d = image.scanLine(orientation == 2 ? y : h - 1 - y) + qsizetype(l - 1 - x) * octets;
        if (octets == 4)
            std::reverse_copy(reinterpret_cast<const quint32 *>(paquet.data()),
                              reinterpret_cast<const quint32 *>(paquet.data()) + n,
                              reinterpret_cast<quint32 *>(d) - (n - 1));
        else
            std::reverse_copy(paquet.data(), paquet.data() + n, d - (n - 1));
    }

    // Ce qui reste du dernier paquet.
    void Fin()
    {
        if (lignes > 0)
            Vide();
    }

private:
    // Chaque pixel du paquet (lignes y0…, colonnes x0…) dans sa ligne de sortie.
    void Vide()
    {
        if (octets == 4)
            VidePixels<quint32>();
        else
            VidePixels<uchar>();
        lignes = 0;
    }

    template <typename P> void VidePixels()
    {
        const bool tourneADroite = orientation == 6 || orientation == 7;
        const int colonne = tourneADroite ? h - 1 - y0 : y0, sens = tourneADroite ? -1 : 1;
        const qsizetype saut = pas / qsizetype(sizeof(P));
        for (int i = 0; i < n0; ++i) {
            const int x = x0 + i;
            P *d =
                reinterpret_cast<P *>(image.scanLine(orientation <= 6 ? x : l - 1 - x)) + colonne;
            const P *s = reinterpret_cast<const P *>(paquet.data()) + i;
            for (int j = 0; j < lignes; ++j, d += sens, s += saut)
                *d = *s;
        }
    }

    QImage &image;
    const int l, h, orientation, octets;
    const qsizetype pas;
    std::vector<uchar> paquet;
    int x0 = 0, y0 = 0, n0 = 0, lignes = 0;
};

// Ce qu'on sait du fichier une fois ouvert.
struct TTiffLu
{
    QSize Stockee;
    TDisposition Disposition;
    int Orientation = 1;
    int Compression = COMPRESSION_NONE;
    bool Plans = false; // un plan par échantillon
    bool Tuiles = false;
    quint32 LargeurBloc = 0, HauteurBloc = 0; // d'une tuile, ou d'une bande (toute la largeur)
    bool YCbCr = false;
};

template <typename T> T Champ(TIFF *t, ttag_t etiquette, T defaut)
{
    T v = defaut;
    TIFFGetFieldDefaulted(t, etiquette, &v);
    return v;
}

// Les échantillons de couleur d'un pixel, et l'alpha qui les suit, comme les voit libtiff.
bool Dispose(TIFF *t, TTiffLu &lu)
{
    TDisposition &d = lu.Disposition;
    const auto photometrie = Champ<quint16>(t, TIFFTAG_PHOTOMETRIC, 0xFFFF);
    d.Bits = Champ<quint16>(t, TIFFTAG_BITSPERSAMPLE, 1);
    d.Echantillons = Champ<quint16>(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    const auto sorte = Champ<quint16>(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    if (sorte != SAMPLEFORMAT_UINT || d.Bits < 1 || d.Bits > 16)
        return false;
    int couleurs = 1;
    switch (photometrie) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        d.Genre = TGenre::Gris;
        d.Inverse = photometrie == PHOTOMETRIC_MINISWHITE;
        break;
    case PHOTOMETRIC_PALETTE: {
        quint16 *r = nullptr, *v = nullptr, *b = nullptr;
        if (d.Bits > 8 || !TIFFGetField(t, TIFFTAG_COLORMAP, &r, &v, &b))
            return false;
        d.Genre = TGenre::Palette;
        for (int i = 0; i < 1 << d.Bits; ++i)
            d.Palette.append(qRgb(r[i] / 257, v[i] / 257, b[i] / 257));
        break;
    }
    case PHOTOMETRIC_YCBCR:
        // Seules les bandes JPEG, que libjpeg rend en RVB.
        if (lu.Compression != COMPRESSION_JPEG)
            return false;
        lu.YCbCr = true;
        [[fallthrough]];
    case PHOTOMETRIC_RGB:
        d.Genre = TGenre::Rvb;
        couleurs = 3;
        break;
    case PHOTOMETRIC_SEPARATED:
        if (Champ<quint16>(t, TIFFTAG_INKSET, INKSET_CMYK) != INKSET_CMYK)
            return false;
        d.Genre = TGenre::Cmjn;
        couleurs = 4;
        break;
    default:
        return false;
    }
    if (d.Echantillons < couleurs)
        return false;
    // L'alpha : le premier échantillon en plus, associé ou non ; d'une nature non dite, tel
    // quel (comme l'a toujours lu le lecteur de Qt).
    quint16 extras = 0;
    quint16 *natures = nullptr;
    const bool avecAlpha = d.Genre != TGenre::Palette && d.Genre != TGenre::Cmjn &&
                           d.Echantillons > couleurs &&
                           TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extras, &natures) && extras > 0;
    if (avecAlpha) {
        d.Alpha = couleurs;
        d.Premultiplie = natures[0] == EXTRASAMPLE_ASSOCALPHA;
        if (d.Genre == TGenre::Gris)
            d.Genre = TGenre::GrisAlpha;
    }
    return true;
}

bool Decrit(TIFF *t, TTiffLu &lu)
{
    quint32 l = 0, h = 0;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &l) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h) ||
        l > quint32(INT_MAX) || h > quint32(INT_MAX))
        return false;
    lu.Stockee = QSize(int(l), int(h));
    lu.Compression = Champ<quint16>(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    lu.Orientation = Champ<quint16>(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (lu.Orientation < 1 || lu.Orientation > 8)
        lu.Orientation = 1;
    lu.Plans =
        Champ<quint16>(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_SEPARATE;
    lu.Tuiles = TIFFIsTiled(t);
    if (lu.Tuiles) {
        lu.LargeurBloc = Champ<quint32>(t, TIFFTAG_TILEWIDTH, 0);
        lu.HauteurBloc = Champ<quint32>(t, TIFFTAG_TILELENGTH, 0);
    } else {
        lu.LargeurBloc = l;
        lu.HauteurBloc = qMin(h, Champ<quint32>(t, TIFFTAG_ROWSPERSTRIP, h));
    }
    // L'ancien JPEG (compression 6) n'est plus écrit depuis 1995.
    if (!TailleAdmise(lu.Stockee) || lu.LargeurBloc < 1 || lu.HauteurBloc < 1 ||
        lu.Compression == COMPRESSION_OJPEG || !Dispose(t, lu))
        return false;
    return lu.Compression != COMPRESSION_JPEG || (!lu.Plans && lu.Disposition.Bits == 8);
}

// Une bande entière se décode d'un coup (libtiff la passe alors à libdeflate, deux fois plus
// rapide que zlib) ; plus grande que ceci, elle se lit ligne à ligne, dans un tampon d'une
// ligne.
constexpr qint64 BandeMax = 32LL * 1024 * 1024;

bool ParLignes(TIFF *t, const TTiffLu &lu)
{
    return !lu.Tuiles && !lu.Plans && qint64(TIFFStripSize64(t)) > BandeMax;
}

// L'image de sortie, une fois allouée, remplie ligne à ligne, bande à bande ou tuile à tuile.
class TRemplissage
{
public:
    // reste : ce que la lecture peut encore tenir, l'image et les tampons comptés.
    TRemplissage(TIFF *t, const TTiffLu &lu, QImage &image, const TDemande &demande, qint64 reste)
        : t(t), lu(lu), d(lu.Disposition), demande(demande), reste(reste),
          pose(image, lu.Stockee, lu.Orientation, d.OctetsSortie())
    {
    }

    // Les tampons que demande la lecture, en plus de l'image.
    static qint64 Tampons(TIFF *t, const TTiffLu &lu);
    bool Lit();

private:
    bool LitLignes();
    bool LitBlocs();
    bool LitBlocsJpeg();
    void Ligne(const uchar *echantillons, int x, int y, int n)
    {
        ConvertitLigne(d, echantillons, n, pose.Tampon(x, y, n), deplies);
        pose.Pose(x, y, n);
    }

    TIFF *const t;
    const TTiffLu &lu;
    const TDisposition &d;
    const TDemande &demande;
    const qint64 reste;
    TPose pose;
    std::vector<quint16> deplies;
};

qint64 TRemplissage::Tampons(TIFF *t, const TTiffLu &lu)
{
    // Une ligne convertie, ou un paquet de lignes à tourner ; une ligne dépliée en 16 bits.
    const qint64 ligne = qint64(lu.Stockee.width()) * 4 * (lu.Orientation >= 5 ? Paquet : 1) +
                         qint64(lu.Stockee.width()) * lu.Disposition.Echantillons * 2;
    if (lu.Compression == COMPRESSION_JPEG)
        return ligne; // et la bande compressée, jugée à sa lecture
    if (ParLignes(t, lu))
        return ligne + qint64(TIFFScanlineSize64(t));
    const qint64 bloc = lu.Tuiles ? qint64(TIFFTileSize64(t)) : qint64(TIFFStripSize64(t));
    const qint64 n = lu.Plans ? lu.Disposition.Echantillons : 1;
    if (bloc <= 0 || bloc > AllocationMax)
        return -1;
    return ligne * 2 + bloc * n;
}

bool TRemplissage::Lit()
{
    const bool lue = lu.Compression == COMPRESSION_JPEG ? LitBlocsJpeg()
                     : ParLignes(t, lu)                 ? LitLignes()
                                                        : LitBlocs();
    pose.Fin();
    return lue;
}

// Ligne à ligne : libtiff ne lit d'une grande bande que ce qu'il lui faut pour la ligne
// suivante.
bool TRemplissage::LitLignes()
{
    const tmsize_t taille = TIFFScanlineSize(t);
    if (taille <= 0)
        return false;
    std::vector<uchar> echantillons(static_cast<size_t>(taille));
    for (int y = 0; y < lu.Stockee.height(); ++y) {
        if (demande.Echeance.Depassee() ||
            TIFFReadScanline(t, echantillons.data(), quint32(y), 0) < 0)
            return false;
        Ligne(echantillons.data(), 0, y, lu.Stockee.width());
    }
    return true;
}

// Bande à bande, ou tuile à tuile, chaque plan dans son tampon ; les échantillons de plans
// séparés (8 ou 16 bits) sont entrelacés ligne à ligne.
bool TRemplissage::LitBlocs()
{
    const int n = lu.Plans ? d.Echantillons : 1;
    const tmsize_t taille = lu.Tuiles ? TIFFTileSize(t) : TIFFStripSize(t);
    const tmsize_t parLigne = lu.Tuiles ? TIFFTileRowSize(t) : TIFFScanlineSize(t);
    if (taille <= 0 || parLigne <= 0 || (lu.Plans && d.Bits % 8 != 0))
        return false;
    std::vector<std::vector<uchar>> plans(static_cast<size_t>(n),
                                          std::vector<uchar>(static_cast<size_t>(taille)));
    const int octets = d.Bits / 8;
    std::vector<uchar> entrelaces(lu.Plans ? size_t(lu.LargeurBloc) * n * octets : 0);
    const int l = lu.Stockee.width(), h = lu.Stockee.height();
    const int bl = int(lu.LargeurBloc), bh = int(lu.HauteurBloc);
    for (int y = 0; y < h; y += bh) {
        for (int x = 0; x < l; x += bl) {
            const int lignes = qMin(bh, h - y), pixels = qMin(bl, l - x);
            for (int p = 0; p < n; ++p) {
                if (demande.Echeance.Depassee())
                    return false;
                const tmsize_t attendus = lu.Tuiles ? taille : parLigne * lignes;
                const tmsize_t lus =
                    lu.Tuiles ? TIFFReadEncodedTile(
                                    t, TIFFComputeTile(t, quint32(x), quint32(y), 0, quint16(p)),
                                    plans[p].data(), taille)
                              : TIFFReadEncodedStrip(t, TIFFComputeStrip(t, quint32(y), quint16(p)),
                                                     plans[p].data(), taille);
                if (lus < attendus)
                    return false;
            }
            for (int r = 0; r < lignes; ++r) {
                const qsizetype debut = qsizetype(r) * parLigne;
                if (!lu.Plans) {
                    Ligne(plans[0].data() + debut, x, y + r, pixels);
                    continue;
                }
                for (int i = 0; i < pixels; ++i)
                    for (int p = 0; p < n; ++p)
                        std::memcpy(&entrelaces[size_t((i * n + p) * octets)],
                                    &plans[p][size_t(debut + i * octets)], size_t(octets));
                Ligne(entrelaces.data(), x, y + r, pixels);
            }
        }
    }
    return true;
}

// Les bandes JPEG : chacune lue telle quelle du fichier, puis décodée par libjpeg.
bool TRemplissage::LitBlocsJpeg()
{
    quint32 nTables = 0;
    void *tables = nullptr;
    if (!TIFFGetField(t, TIFFTAG_JPEGTABLES, &nTables, &tables))
        nTables = 0;
    const int composantes = d.Genre == TGenre::Rvb ? 3 : 1;
    if (d.Echantillons != composantes || d.Alpha >= 0)
        return false;
    const toff_t *tailles = nullptr;
    if (!TIFFGetField(t, lu.Tuiles ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &tailles))
        return false;
    const int l = lu.Stockee.width(), h = lu.Stockee.height();
    const int bl = int(lu.LargeurBloc), bh = int(lu.HauteurBloc);
    std::vector<uchar> brute;
    for (int y = 0; y < h; y += bh) {
        for (int x = 0; x < l; x += bl) {
            const quint32 bloc = lu.Tuiles ? TIFFComputeTile(t, quint32(x), quint32(y), 0, 0)
                                           : TIFFComputeStrip(t, quint32(y), 0);
            const qint64 n = qint64(tailles[bloc]);
            if (demande.Echeance.Depassee() || n <= 0 || n >= reste)
                return false;
            brute.resize(size_t(n));
            const tmsize_t lus = lu.Tuiles ? TIFFReadRawTile(t, bloc, brute.data(), tmsize_t(n))
                                           : TIFFReadRawStrip(t, bloc, brute.data(), tmsize_t(n));
            if (lus != n)
                return false;
            TBandeJpeg bande;
            bande.Tables = QByteArrayView(static_cast<const char *>(tables), qsizetype(nTables));
            bande.Donnees =
                QByteArrayView(reinterpret_cast<const char *>(brute.data()), qsizetype(n));
            bande.Largeur = bl;
            bande.Hauteur = qMin(bh, h - y);
            bande.Composantes = composantes;
            bande.Rvb = !lu.YCbCr;
            bande.MemoireMax = reste - n;
            bande.Echeance = &demande.Echeance;
            const int pixels = qMin(bl, l - x);
            if (!DecodeBandeJpeg(bande, [&](int r, const uchar *p) { Ligne(p, x, y + r, pixels); }))
                return false;
        }
    }
    return true;
}

// Chaque bande (ou tuile) tient dans le fichier : un fichier coupé est refusé avant que son
// image soit allouée, et aucune n'annonce plus que ce qu'on peut en lire. Une bande de
// longueur nulle n'est pas dans le fichier : libtiff en met une à la place de chaque bande que
// le répertoire ne nomme pas, et la lirait au début du fichier.
bool BlocsDansLeFichier(TIFF *t, bool tuiles, quint64 taille)
{
    const toff_t *positions = nullptr, *longueurs = nullptr;
    if (!TIFFGetField(t, tuiles ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &positions) ||
        !TIFFGetField(t, tuiles ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &longueurs))
        return false;
    const quint32 n = tuiles ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
    for (quint32 i = 0; i < n; ++i)
        if (longueurs[i] == 0 || positions[i] > taille || longueurs[i] > taille - positions[i])
            return Refuse(TRefus::Tronque);
    return true;
}

// Le profil ICC du fichier, vide s'il n'en a pas ou s'il passe la borne.
QByteArray Profil(TIFF *t)
{
    quint32 longueur = 0;
    void *profil = nullptr;
    if (!TIFFGetField(t, TIFFTAG_ICCPROFILE, &longueur, &profil) || longueur > ProfilMax)
        return {};
    return QByteArray(static_cast<const char *>(profil), qsizetype(longueur));
}

QImage Decode(TIFF *t, quint64 taille, const TDemande &demande)
{
    TTiffLu lu;
    if (!Decrit(t, lu) || !BlocsDansLeFichier(t, lu.Tuiles, taille))
        return {};
    demande.Echeance.Accorde(lu.Stockee);
    const TDisposition &d = lu.Disposition;
    const QSize sortie = lu.Orientation >= 5 ? lu.Stockee.transposed() : lu.Stockee;
    const QSize montree = Ajustement::TailleAjustee(sortie, demande.Cadre);
    const qint64 tampons = TRemplissage::Tampons(t, lu);
    const qint64 image = qint64(sortie.width()) * sortie.height() * d.OctetsSortie();
    // Comme pour un JPEG : libjpeg tient les coefficients d'une bande progressive (2 octets par
    // échantillon, sans sous-échantillonnage au pire) en plus de l'image.
    const auto huit = [](qint64 n) { return (n + 7) / 8 * 8; };
    const qint64 coefficients =
        lu.Compression != COMPRESSION_JPEG
            ? 0
            : huit(lu.LargeurBloc) * huit(lu.HauteurBloc) * 2 * (d.Genre == TGenre::Rvb ? 3 : 1);
    const qint64 reste =
        TravailPermis(lu.Stockee, 4, montree, coefficients ? image + coefficients : 0) - image -
        tampons;
    if (tampons < 0 || reste < 0)
        return {};
    QImage resultat(sortie, d.Format());
    if (resultat.isNull())
        return {};
    if (d.Genre == TGenre::Palette)
        resultat.setColorTable(d.Palette);
    const QByteArray profil = Profil(t);
    // Qt ne lit pas un profil CMJN : lcms convertit chaque ligne à mesure.
    std::optional<TVersSrgb> cmjn;
    if (d.Genre == TGenre::Cmjn && !profil.isEmpty()) {
        cmjn.emplace(profil, TPixels::Cmjn);
        if (cmjn->Valide())
            lu.Disposition.Profil = &*cmjn;
    }
    TRemplissage remplissage(t, lu, resultat, demande, reste);
    if (!remplissage.Lit())
        return {};
    if (d.Genre != TGenre::Cmjn && !profil.isEmpty())
        resultat.setColorSpace(QColorSpace::fromIccProfile(profil));
    return resultat;
}

} // namespace

bool EstTiff(QByteArrayView tete)
{
    return tete.startsWith(QByteArrayView("II*\0", 4)) ||
           tete.startsWith(QByteArrayView("MM\0*", 4));
}

QImage LitTiff(QIODevice &fichier, const TDemande &demande)
{
    if (!EtiquettesAdmises(fichier) || !fichier.seek(0))
        return {};
    TClient client{fichier, demande.Echeance};
    const TTiff tiff = Ouvre(client);
    if (!tiff || client.erreur)
        return {};
    QImage image;
    try {
        image = Decode(tiff.get(), quint64(fichier.size()), demande);
    } catch (const std::bad_alloc &) {
        return {};
    }
    return client.erreur ? QImage() : image;
}

} // namespace Photos
