#pragma once

#include "images/commun/format.h"

#include <QIODevice>
#include <QImage>

namespace Photos {

// L'image d'un PNG que libpng tire de la source (les seuls morceaux qui la font, parcourus
// d'avance par MorceauxPng), dans le format le plus proche de ses pixels, son espace de couleurs
// posé. Avec reduire et un cadre qu'elle dépasse, réduite au fil de ses lignes à la taille qui
// y tient (sauf une image entrelacée, décodée entière). Nulle si la source ne la donne pas
// entière. Son profil ICC, tel que libpng l'a décompressé, va dans illisible quand Qt ne sait
// pas le lire (pour lcms).
QImage DecodePng(QIODevice &source, const TDemande &demande, bool reduire, QByteArray &illisible);

} // namespace Photos
