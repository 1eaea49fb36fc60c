#pragma once

#include "images/commun/format.h"
#include "images/tiff/tiff.h"

// Les RAW d'appareil photo, lus par LibRaw (raw.cpp). Les uns sont faits comme un TIFF (CR2,
// DNG, NEF, ARW, PEF), et la ligne du RAW vient avant celle du TIFF ; les autres ont leur
// propre en-tête (CR3, un ISO-BMFF, avant la ligne du HEIF ; RAF, ORF, RW2).
namespace Photos {

bool EstRaw(QByteArrayView tete);
// Un TIFF est un RAW quand il est un CR2, un DNG, ou qu'une de ses images est la mosaïque du
// capteur (signature-raw.cpp).
bool ExamineRaw(const Exif::TZone &fichier);
QImage LitRaw(QIODevice &fichier, const TDemande &demande);

inline constexpr std::string_view FinsRaw[] = {".dng", ".cr2", ".cr3", ".nef", ".arw",
                                               ".raf", ".orf", ".rw2", ".pef"};
inline constexpr std::string_view NomsRaw[] = {"RAW"};

inline constexpr TFormat FormatRaw{.Nom = "raw",
                                   .Fins = FinsRaw,
                                   .Appellations = NomsRaw,
                                   .Reconnait = EstRaw,
                                   .Examine = ExamineRaw,
                                   .Lit = LitRaw,
                                   .Dates = DatesTiff};

} // namespace Photos
