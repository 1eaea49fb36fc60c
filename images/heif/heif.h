#pragma once

#include "images/commun/format.h"

// Le HEIF (HEIC et AVIF), lu par libheif et nos greffons (heif.cpp).
namespace Photos {

bool EstHeif(QByteArrayView tete);
QImage LitHeif(QIODevice &fichier, const TDemande &demande);
// Le bloc EXIF de l'article « Exif » (boites-heif.cpp).
void DatesHeif(const Exif::TZone &fichier, Exif::TDates &dates);

inline constexpr std::string_view FinsHeif[] = {".heic", ".heif", ".avif"};
// AVIF : le même conteneur, en AV1.
inline constexpr std::string_view NomsHeif[] = {"HEIC", "AVIF"};

inline constexpr TFormat FormatHeif{.Nom = "heif",
                                    .Fins = FinsHeif,
                                    .Appellations = NomsHeif,
                                    .Reconnait = EstHeif,
                                    .Lit = LitHeif,
                                    .Dates = DatesHeif};

} // namespace Photos
