#pragma once

#include "images/commun/format.h"

// Le JPEG XL, lu par libjxl (jxl.cpp) : son flux nu ou son conteneur.
namespace Photos {

bool EstJxl(QByteArrayView tete);
QImage LitJxl(QIODevice &fichier, const TDemande &demande);

inline constexpr std::string_view FinsJxl[] = {".jxl"};
inline constexpr std::string_view NomsJxl[] = {"JPEG XL"};

inline constexpr TFormat FormatJxl{
    .Nom = "jxl", .Fins = FinsJxl, .Appellations = NomsJxl, .Reconnait = EstJxl, .Lit = LitJxl};

} // namespace Photos
