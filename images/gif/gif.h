#pragma once

#include "images/commun/format.h"

// Le GIF, décodé par notre LZW (gif.cpp).
namespace Photos {

bool EstGif(QByteArrayView tete);
QImage LitGif(QIODevice &fichier, const TDemande &demande);

inline constexpr std::string_view FinsGif[] = {".gif"};
inline constexpr std::string_view NomsGif[] = {"GIF"};

inline constexpr TFormat FormatGif{
    .Nom = "gif", .Fins = FinsGif, .Appellations = NomsGif, .Reconnait = EstGif, .Lit = LitGif};

} // namespace Photos
