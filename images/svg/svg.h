#pragma once

#include "images/commun/format.h"

// Le SVG, dessiné par Qt SVG (svg.cpp), rien de ce qu'il nomme hors de lui n'étant lu.
namespace Photos {

bool EstSvg(QByteArrayView tete);
bool ExamineSvg(const Exif::TZone &fichier);
QImage LitSvg(QIODevice &fichier, const TDemande &demande);

inline constexpr std::string_view FinsSvg[] = {".svg"};
inline constexpr std::string_view NomsSvg[] = {"SVG"};

inline constexpr TFormat FormatSvg{.Nom = "svg",
                                   .Fins = FinsSvg,
                                   .Appellations = NomsSvg,
                                   .Reconnait = EstSvg,
                                   .Examine = ExamineSvg,
                                   .Lit = LitSvg};

} // namespace Photos
