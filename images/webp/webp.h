/*
 * Binds WebP recognition, decoding and date reading into one constant TFormat record, through
 * whose members a caller can reach all three.
 */
#pragma once

#include "images/commun/format.h"

// Le WebP, lu par libwebp (webp.cpp).
namespace Photos {

// Needs at least twelve bytes: RIFF, four size bytes that are not checked, then WEBP.
bool EstWebp(QByteArrayView tete);
QImage LitWebp(QIODevice &fichier, const TDemande &demande);
void DatesWebp(const Exif::TZone &fichier, Exif::TDates &dates); // dates-webp.cpp

inline constexpr std::string_view FinsWebp[] = {".webp"};
inline constexpr std::string_view NomsWebp[] = {"WebP"};

inline constexpr TFormat FormatWebp{.Nom = "webp",
                                    .Fins = FinsWebp,
                                    .Appellations = NomsWebp,
                                    .Reconnait = EstWebp,
                                    .Lit = LitWebp,
                                    .Dates = DatesWebp};

} // namespace Photos
