#pragma once

#include "images/commun/format.h"

#include <QIODevice>
#include <QImage>

namespace Photos {

// L'image d'un PNG que libpng tire de la source (les seuls morceaux qui la font, parcourus
// d'avance par MorceauxPng), dans le format le plus proche de ses pixels, son espace de couleurs
// posé. Avec reduire et un cadre qu'elle dépasse, réduite au fil de ses lignes à la taille qui
// y tient (sauf une image entrelacée, décodée entière). Nulle si la source ne la donne pas
// entière.
QImage DecodePng(QIODevice &source, const TDemande &demande, bool reduire);

} // namespace Photos
