// Les PNG, décodés par libpng avec nos propres gestionnaires : d'erreurs (rien sur la sortie
// d'erreur ; une erreur est un refus, un avertissement n'est rien) et de lecture (la source lue
// par blocs, l'échéance vue à chaque ligne). Les formats sont ceux que rendait le lecteur de
// Qt (une palette reste une palette, le 16 bits reste en 16 bits), sauf le RVB de 16 bits à
// couleur transparente, qu'il rendait en rayures : sa couleur transparente devient un alpha.
#include "decodeur-png.h"

#include "images/commun/ajustement.h"
#include "images/commun/bornes.h"

#include <QColorSpace>
#include <QPointF>
#include <cstring>
#include <memory>
#include <optional>
#include <png.h>

namespace Photos {
namespace {

constexpr qint64 TamponSource = 256 * 1024;

// Qui l'emporte des morceaux qui disent l'espace de couleurs, comme le lisait Qt : le profil,
// puis sRGB, puis le gamma (avec les primaires de cHRM).
enum class TEspaceDit { Rien, Gamma, Srgb, Profil };

bool Chromaticite(double x, double y)
{
    return x >= 0 && x <= 1 && y > 0 && y <= 1 && x + y <= 1;
}

// Ce que tient un décodage ; libpng le retrouve par son pointeur d'entrée-sortie. Entre setjmp
// et la fin du décodage, rien n'a de destructeur à passer : ce qui vit le temps du décodage est
// ici (la réduction achève la bande qu'elle a confiée avant que ses lignes ne s'en aillent).
class TDecodeurPng
{
public:
    TDecodeurPng(QIODevice &source, const TDemande &demande, bool reduire, QByteArray &illisible)
        : source(source), demande(demande), reduire(reduire), illisible(illisible),
          tampon(new char[TamponSource])
    {
    }
    ~TDecodeurPng() { png_destroy_read_struct(&png, &info, nullptr); }
    TDecodeurPng(const TDecodeurPng &) = delete;
    TDecodeurPng &operator=(const TDecodeurPng &) = delete;

    QImage Lit();

private:
    bool Decode();
    bool Entete();
    void LitEspace();
    bool Prepare();
    bool PrepareReduction();
    void LitEntiere();
    void LitReduite();
    void Ligne(uchar *ligne);

    static TDecodeurPng &De(png_structp png)
    {
        return *static_cast<TDecodeurPng *>(png_get_io_ptr(png));
    }
    [[noreturn]] static void Echec(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void Avertissement(png_structp, png_const_charp) {}
    static void Lire(png_structp png, png_bytep donnees, size_t n);

    QIODevice &source;
    const TDemande &demande;
    const bool reduire;
    QByteArray &illisible;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<char[]> tampon;
    qint64 dans = 0, lus = 0; // la part du tampon déjà donnée, et ce qu'il tient
    QSize taille;
    int passes = 1; // d'Adam7, une image entrelacée en a sept
    QImage image;
    QList<QRgb> table; // d'une palette, ou d'un gris de moins de 8 bits
    QColorSpace espace;
    std::optional<Ajustement::TReductionEnBandes> reduction;
};

void TDecodeurPng::Lire(png_structp png, png_bytep donnees, size_t n)
{
    TDecodeurPng &d = De(png);
    while (n > 0) {
        if (d.dans == d.lus) {
            d.dans = 0;
            d.lus = d.source.read(d.tampon.get(), TamponSource);
            if (d.lus <= 0)
                png_error(png, "fin des données");
        }
        const qint64 part = qMin(qint64(n), d.lus - d.dans);
        std::memcpy(donnees, d.tampon.get() + d.dans, size_t(part));
        d.dans += part;
        donnees += part;
        n -= size_t(part);
    }
}

// L'espace que disent les morceaux, dans l'ordre où Qt les préférait.
void TDecodeurPng::LitEspace()
{
    TEspaceDit dit = TEspaceDit::Rien;
    if (png_get_valid(png, info, PNG_INFO_iCCP)) {
        png_charp nom = nullptr;
        png_bytep profil = nullptr;
        png_uint_32 longueur = 0;
        int compression = 0;
        png_get_iCCP(png, info, &nom, &compression, &profil, &longueur);
        const QByteArray icc(reinterpret_cast<const char *>(profil), qsizetype(longueur));
        espace = QColorSpace::fromIccProfile(icc);
        if (espace.isValid())
            dit = TEspaceDit::Profil;
        else
            illisible = icc;
    }
    int intention = -1;
    if (dit <= TEspaceDit::Srgb && png_get_sRGB(png, info, &intention) && intention >= 0 &&
        intention <= 3) {
        espace = QColorSpace::SRgb;
        dit = TEspaceDit::Srgb;
    }
    double gamma = 0;
    if (dit > TEspaceDit::Gamma || !png_get_gAMA(png, info, &gamma) || gamma <= 0)
        return;
    double bx = 0, by = 0, rx = 0, ry = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    const float exposant = float(1 / gamma);
    if (png_get_cHRM(png, info, &bx, &by, &rx, &ry, &vx, &vy, &ax, &ay) && Chromaticite(bx, by) &&
        Chromaticite(rx, ry) && Chromaticite(vx, vy) && Chromaticite(ax, ay))
        espace = QColorSpace(QPointF(bx, by), QPointF(rx, ry), QPointF(vx, vy), QPointF(ax, ay),
                             QColorSpace::TransferFunction::Gamma, exposant);
    else
        espace = QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma,
                             exposant);
}

bool TDecodeurPng::Entete()
{
    png_read_info(png, info);
    taille = QSize(int(qMin<png_uint_32>(png_get_image_width(png, info), INT_MAX)),
                   int(qMin<png_uint_32>(png_get_image_height(png, info), INT_MAX)));
    if (!TailleAdmise(taille))
        return false;
    demande.Echeance.Accorde(taille);
    LitEspace();
    return true;
}

// Réduite au fil des lignes : une image en couleurs, non entrelacée, plus grande que le cadre,
// que libpng rend en RVB ou RVBA (la couleur transparente et le gris à alpha y passent). Faux
// pour toute autre, qui se lit entière.
bool TDecodeurPng::PrepareReduction()
{
    using TPixels = Ajustement::TReductionEnBandes::TPixels;
    const QSize montree = Ajustement::TailleAjustee(taille, demande.Cadre);
    const int type = png_get_color_type(png, info), bits = png_get_bit_depth(png, info);
    if (!reduire || montree == taille || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        type == PNG_COLOR_TYPE_PALETTE || type == PNG_COLOR_TYPE_GRAY)
        return false;
    const bool cle = png_get_valid(png, info, PNG_INFO_tRNS);
    const bool alpha = cle || (type & PNG_COLOR_MASK_ALPHA);
    if (cle)
        png_set_tRNS_to_alpha(png);
    if (!(type & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    const TPixels pixels = bits == 16 ? alpha ? TPixels::Rvba16 : TPixels::Rvb16
                           : alpha    ? TPixels::Rvba8
                                      : TPixels::Rvb8;
    reduction.emplace(taille, montree, pixels);
    return true;
}

// Le format que rendait le lecteur de Qt, et les transformations qui y mènent.
bool TDecodeurPng::Prepare()
{
    passes = png_set_interlace_handling(png);
    const int type = png_get_color_type(png, info), bits = png_get_bit_depth(png, info);
    const bool cle = png_get_valid(png, info, PNG_INFO_tRNS);
    png_bytep alphas = nullptr;
    int nAlphas = 0;
    png_color_16p couleurCle = nullptr;
    png_get_tRNS(png, info, &alphas, &nAlphas, &couleurCle);
    QImage::Format format = QImage::Format_Invalid;
    if (type == PNG_COLOR_TYPE_GRAY && bits == 1) {
        // Le noir vaut 1, le blanc 0.
        png_set_invert_mono(png);
        format = QImage::Format_Mono;
        table = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
        if (cle && couleurCle && couleurCle->gray == 0)
            table[1] = qRgba(0, 0, 0, 0);
        else if (cle && couleurCle && couleurCle->gray == 1)
            table[0] = qRgba(255, 255, 255, 0);
    } else if (type == PNG_COLOR_TYPE_GRAY && bits == 16) {
        format = cle ? QImage::Format_RGBA64 : QImage::Format_Grayscale16;
        if (cle) {
            png_set_expand(png);
            png_set_gray_to_rgb(png);
        }
        if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            png_set_swap(png);
    } else if (type == PNG_COLOR_TYPE_GRAY && bits == 8 && !cle) {
        format = QImage::Format_Grayscale8;
    } else if (type == PNG_COLOR_TYPE_GRAY) {
        // Un gris de moins de 8 bits, ou à couleur transparente : une palette de gris.
        png_set_packing(png);
        const int n = bits < 8 ? 1 << bits : 256;
        for (int i = 0; i < n; ++i)
            table.append(qRgb(i * 255 / (n - 1), i * 255 / (n - 1), i * 255 / (n - 1)));
        if (cle && couleurCle && couleurCle->gray < n)
            table[couleurCle->gray] = 0;
        format = QImage::Format_Indexed8;
    } else if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int n = 0;
        if (!png_get_PLTE(png, info, &palette, &n) || n < 1 || n > 256)
            return false;
        if (bits != 1)
            png_set_packing(png);
        format = bits == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
        for (int i = 0; i < n; ++i)
            table.append(qRgba(palette[i].red, palette[i].green, palette[i].blue,
                               cle && alphas && i < nAlphas ? alphas[i] : 255));
        // Un index au-delà de la palette prend sa première couleur, comme chez Qt.
        while (table.size() < (format == QImage::Format_Mono ? 2 : 256))
            table.append(format == QImage::Format_Mono ? 0 : table[0]);
    } else if (bits == 16) {
        const bool alpha = cle || (type & PNG_COLOR_MASK_ALPHA);
        if (cle)
            png_set_tRNS_to_alpha(png);
        else if (!alpha)
            png_set_filler(png, 0xFFFF, PNG_FILLER_AFTER);
        if (!(type & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(png);
        if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            png_set_swap(png);
        format = alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    } else {
        png_set_expand(png);
        if (type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        const bool alpha = cle || (type & PNG_COLOR_MASK_ALPHA);
        if (!alpha)
            png_set_filler(png, 0xFF,
                           Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
        else if (Q_BYTE_ORDER == Q_BIG_ENDIAN)
            png_set_swap_alpha(png);
        if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            png_set_bgr(png);
        format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    }
    png_read_update_info(png, info);
    image = QImage(taille, format);
    if (image.isNull() || png_get_rowbytes(png, info) > size_t(image.bytesPerLine()))
        return false;
    if (!table.isEmpty())
        image.setColorTable(table);
    return true;
}

void TDecodeurPng::Ligne(uchar *ligne)
{
    if (demande.Echeance.Depassee())
        png_error(png, "échéance passée");
    png_read_row(png, ligne, nullptr);
}

void TDecodeurPng::LitEntiere()
{
    uchar *const bits = image.bits();
    const qsizetype pas = image.bytesPerLine();
    for (int passe = 0; passe < passes; ++passe)
        for (int y = 0; y < taille.height(); ++y)
            Ligne(bits + qsizetype(y) * pas);
}

// Ligne après ligne dans la réduction, qui confie chaque bande finie à un autre fil.
void TDecodeurPng::LitReduite()
{
    for (int y = 0; y < taille.height(); ++y) {
        Ligne(reduction->Ligne());
        reduction->Ecrite();
    }
    image = reduction->Image();
}

bool TDecodeurPng::Decode()
{
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, Echec, Avertissement);
    if (!png)
        return false;
    info = png_create_info_struct(png);
    if (!info)
        return false;
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Comme Qt : des encodeurs annoncent une fenêtre de zlib plus petite que celle qu'ils
    // emploient.
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
    // La somme Adler-32 du flux zlib ne dit rien de plus que celles, vérifiées, de chaque
    // morceau IDAT : ne plus la calculer fait gagner 6 % du décodage (comme Chromium).
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_read_fn(png, this, Lire);
    if (!Entete())
        return false;
    if (PrepareReduction()) {
        if (!reduction->Valide())
            return false;
        LitReduite();
    } else if (Prepare()) {
        LitEntiere();
    } else {
        return false;
    }
    png_read_end(png, nullptr);
    return !image.isNull();
}

QImage TDecodeurPng::Lit()
{
    if (!Decode())
        return {};
    if (espace.isValid())
        image.setColorSpace(espace);
    return image;
}

} // namespace

QImage DecodePng(QIODevice &source, const TDemande &demande, bool reduire, QByteArray &illisible)
{
    try {
        TDecodeurPng decodeur(source, demande, reduire, illisible);
        return decodeur.Lit();
    } catch (const std::bad_alloc &) {
        return {};
    }
}

} // namespace Photos
