#pragma once

#include "images/commun/format.h"

// L'icône et le curseur de Windows (ico.cpp) : un répertoire d'images, PNG ou bitmaps sans leur
// en-tête de fichier ; la plus grande se montre.
namespace Photos {

bool EstIco(QByteArrayView tete);
bool ExamineIco(const Exif::TZone &fichier);
QImage LitIco(QIODevice &fichier, const TDemande &demande);

inline constexpr std::string_view FinsIco[] = {".ico", ".cur"};
inline constexpr std::string_view NomsIco[] = {"ICO", "CUR"};

inline constexpr TFormat FormatIco{.Nom = "ico",
                                   .Fins = FinsIco,
                                   .Appellations = NomsIco,
                                   .Reconnait = EstIco,
                                   .Examine = ExamineIco,
                                   .Lit = LitIco};

} // namespace Photos
