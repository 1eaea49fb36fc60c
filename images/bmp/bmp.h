#pragma once

#include "images/commun/format.h"

// Le bitmap en mode photo : notre décodeur (bitmap/), avec sa transparence et son espace de
// couleurs (bmp.cpp). Ses « .bmp » sont retenus sans option : il n'a ni fins ni appellation.
namespace Photos {

bool EstBmp(QByteArrayView tete);
QImage LitBmp(QIODevice &fichier, const TDemande &demande);

inline constexpr TFormat FormatBmp{.Nom = "bmp", .Reconnait = EstBmp, .Lit = LitBmp};

} // namespace Photos
