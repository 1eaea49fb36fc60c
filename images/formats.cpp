#include "formats.h"

#include <algorithm>

namespace Photos {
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

constexpr TFormat Table[] = {
    {"bmp", EstBitmap, LitBitmap}, {"jpeg", EstJpeg, LitJpeg}, {"png", EstPng, LitPng},
    {"gif", EstGif, LitGif},       {"webp", EstWebp, LitWebp}, {"tiff", EstTiff, LitTiff},
    {"heif", EstHeif, LitHeif},
};

} // namespace

std::span<const TFormat> Formats()
{
    return Table;
}

const TFormat *FormatDe(QByteArrayView tete)
{
    const auto format = std::find_if(std::begin(Table), std::end(Table),
                                     [tete](const TFormat &f) { return f.Reconnait(tete); });
    return format == std::end(Table) ? nullptr : format;
}

} // namespace Photos
