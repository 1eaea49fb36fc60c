#pragma once

#include "images/commun/format.h"

// Le PNG et le PNG animé, lus par libpng (decodeur-png.cpp) après le parcours de leurs
// morceaux (png.cpp).
namespace Photos {

bool EstPng(QByteArrayView tete);
QImage LitPng(QIODevice &fichier, const TDemande &demande);
void DatesPng(const Exif::TZone &fichier, Exif::TDates &dates); // dates-png.cpp

// .apng : un PNG animé.
inline constexpr std::string_view FinsPng[] = {".png", ".apng"};
inline constexpr std::string_view NomsPng[] = {"PNG"};

inline constexpr TFormat FormatPng{.Nom = "png",
                                   .Fins = FinsPng,
                                   .Appellations = NomsPng,
                                   .Reconnait = EstPng,
                                   .Lit = LitPng,
                                   .Dates = DatesPng};

} // namespace Photos
