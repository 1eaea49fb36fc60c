#include "formats.h"

#include <algorithm>
#include <iterator>

namespace Photos {

// Les lecteurs, chacun dans son fichier (bitmaps.cpp, jpeg.cpp…), et la signature des HEIF,
// que libheif juge.
QImage LitBitmap(QIODevice &fichier, const TDemande &demande);
QImage LitJpeg(QIODevice &fichier, const TDemande &demande);
QImage LitPng(QIODevice &fichier, const TDemande &demande);
QImage LitGif(QIODevice &fichier, const TDemande &demande);
QImage LitWebp(QIODevice &fichier, const TDemande &demande);
QImage LitTiff(QIODevice &fichier, const TDemande &demande);
bool EstHeif(QByteArrayView tete);
QImage LitHeif(QIODevice &fichier, const TDemande &demande);

namespace {

bool EstBitmap(QByteArrayView t)
{
    return t.startsWith("BM");
}

bool EstJpeg(QByteArrayView t)
{
    return t.startsWith("\xFF\xD8\xFF");
}

bool EstPng(QByteArrayView t)
{
    return t.startsWith("\x89PNG\r\n\x1A\n");
}

bool EstGif(QByteArrayView t)
{
    return t.startsWith("GIF87a") || t.startsWith("GIF89a");
}

bool EstWebp(QByteArrayView t)
{
    return t.size() >= 12 && t.startsWith("RIFF") && t.sliced(8, 4) == "WEBP";
}

bool EstTiff(QByteArrayView t)
{
    return t.startsWith(QByteArrayView("II*\0", 4)) || t.startsWith(QByteArrayView("MM\0*", 4));
}

using std::string_view_literals::operator""sv;

// .jpe et .jfif : des JPEG, comme en enregistrent les navigateurs ; .apng : un PNG animé.
constexpr std::string_view FinsJpeg[] = {".jpg", ".jpeg", ".jpe", ".jfif"};
constexpr std::string_view FinsPng[] = {".png", ".apng"};
constexpr std::string_view FinsGif[] = {".gif"};
constexpr std::string_view FinsWebp[] = {".webp"};
constexpr std::string_view FinsTiff[] = {".tif", ".tiff"};
constexpr std::string_view FinsHeif[] = {".heic", ".heif", ".avif"};

constexpr std::string_view NomJpeg[] = {"JPEG"};
constexpr std::string_view NomPng[] = {"PNG"};
constexpr std::string_view NomGif[] = {"GIF"};
constexpr std::string_view NomWebp[] = {"WebP"};
constexpr std::string_view NomTiff[] = {"TIFF"};
constexpr std::string_view NomHeif[] = {"HEIC", "AVIF"}; // AVIF : le même conteneur, en AV1

// Dans l'ordre où l'aide les nomme ; la signature d'un format n'est celle d'aucun autre.
constexpr TFormat Table[] = {
    {.Nom = "bmp", .Reconnait = EstBitmap, .Lit = LitBitmap},
    {.Nom = "jpeg",
     .Fins = FinsJpeg,
     .Appellations = NomJpeg,
     .Reconnait = EstJpeg,
     .Lit = LitJpeg},
    {.Nom = "png", .Fins = FinsPng, .Appellations = NomPng, .Reconnait = EstPng, .Lit = LitPng},
    {.Nom = "gif", .Fins = FinsGif, .Appellations = NomGif, .Reconnait = EstGif, .Lit = LitGif},
    {.Nom = "webp",
     .Fins = FinsWebp,
     .Appellations = NomWebp,
     .Reconnait = EstWebp,
     .Lit = LitWebp},
    {.Nom = "tiff",
     .Fins = FinsTiff,
     .Appellations = NomTiff,
     .Reconnait = EstTiff,
     .Lit = LitTiff},
    {.Nom = "heif",
     .Fins = FinsHeif,
     .Appellations = NomHeif,
     .Reconnait = EstHeif,
     .Lit = LitHeif},
};

// Une fin est un point puis des minuscules ou des chiffres, et jamais celle du bitmap.
constexpr bool FinJuste(std::string_view fin)
{
    if (fin.size() < 2 || fin[0] != '.' || fin == ".bmp"sv)
        return false;
    return std::all_of(fin.begin() + 1, fin.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// Vrai si cette fin est déjà à une ligne d'avant ou plus tôt dans la sienne.
constexpr bool DejaVue(size_t ligne, size_t rang)
{
    const std::string_view fin = Table[ligne].Fins[rang];
    for (size_t i = 0; i <= ligne; ++i)
        for (size_t j = 0; j < (i == ligne ? rang : Table[i].Fins.size()); ++j)
            if (Table[i].Fins[j] == fin)
                return true;
    return false;
}

// La table se juge à la construction : chaque ligne a son nom (sa signature et son lecteur,
// le type les exige) ; le bitmap, en tête, seul n'a ni fins ni appellation ; aucune fin n'est
// à deux lignes.
constexpr bool TableJuste()
{
    for (size_t i = 0; i < std::size(Table); ++i) {
        const TFormat &f = Table[i];
        if (!f.Nom || f.Fins.empty() != (i == 0) || f.Appellations.empty() != (i == 0))
            return false;
        for (size_t j = 0; j < f.Fins.size(); ++j)
            if (!FinJuste(f.Fins[j]) || DejaVue(i, j))
                return false;
    }
    return true;
}
static_assert(TableJuste());

} // namespace

std::span<const TFormat> Formats()
{
    return Table;
}

const TFormat *FormatDe(QByteArrayView tete)
{
    const auto formats = Formats();
    const auto format = std::find_if(formats.begin(), formats.end(),
                                     [tete](const TFormat &f) { return f.Reconnait(tete); });
    return format == formats.end() ? nullptr : &*format;
}

const TFormat *FormatNomme(std::string_view nom)
{
    for (const TFormat &f : Formats())
        if (f.Nom == nom)
            return &f;
    return nullptr;
}

QByteArrayList FinsDesPhotos()
{
    QByteArrayList fins;
    for (const TFormat &f : Formats())
        for (std::string_view fin : f.Fins)
            fins << QByteArray(fin.data(), qsizetype(fin.size()));
    return fins;
}

} // namespace Photos
