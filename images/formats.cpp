#include "formats.h"

#include "images/bmp/bmp.h"
#include "images/exif/zone.h"
#include "images/gif/gif.h"
#include "images/heif/heif.h"
#include "images/ico/ico.h"
#include "images/jpeg/jpeg.h"
#include "images/jxl/jxl.h"
#include "images/png/png.h"
#include "images/raw/raw.h"
#include "images/svg/svg.h"
#include "images/tiff/tiff.h"
#include "images/webp/webp.h"

#include <algorithm>
#include <iterator>

namespace Photos {
namespace {

using std::string_view_literals::operator""sv;

// Dans l'ordre où l'aide les nomme ; le premier dont la signature va l'emporte : le RAW, dont
// les uns sont des TIFF et le CR3 un ISO-BMFF, vient avant le TIFF et le HEIF.
constexpr TFormat Table[] = {
    FormatBmp,  FormatJpeg, FormatPng, FormatGif, FormatWebp, FormatRaw,
    FormatTiff, FormatHeif, FormatJxl, FormatIco, FormatSvg,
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

const TFormat *FormatDe(const Exif::TZone &fichier)
{
    char octets[TeteMax];
    const quint64 lus = qMin(quint64(sizeof octets), fichier.Taille());
    if (!fichier.Lit(0, octets, lus))
        return nullptr;
    const QByteArrayView tete(octets, qsizetype(lus));
    const auto formats = Formats();
    const auto format = std::find_if(formats.begin(), formats.end(), [&](const TFormat &f) {
        return f.Reconnait(tete) && (!f.Examine || f.Examine(fichier));
    });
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
