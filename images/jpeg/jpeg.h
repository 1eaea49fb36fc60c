#pragma once

#include "images/commun/format.h"

// Le JPEG, lu par libjpeg-turbo (jpeg.cpp).
namespace Photos {

bool EstJpeg(QByteArrayView tete);
QImage LitJpeg(QIODevice &fichier, const TDemande &demande);
void DatesJpeg(const Exif::TZone &fichier, Exif::TDates &dates); // dates-jpeg.cpp

// .jpe et .jfif : des JPEG, comme en enregistrent les navigateurs.
inline constexpr std::string_view FinsJpeg[] = {".jpg", ".jpeg", ".jpe", ".jfif"};
inline constexpr std::string_view NomsJpeg[] = {"JPEG"};

inline constexpr TFormat FormatJpeg{.Nom = "jpeg",
                                    .Fins = FinsJpeg,
                                    .Appellations = NomsJpeg,
                                    .Reconnait = EstJpeg,
                                    .Lit = LitJpeg,
                                    .Dates = DatesJpeg};

} // namespace Photos
