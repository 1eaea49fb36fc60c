#pragma once

#include "boites-heif.h"
#include "heif-liens.h"
#include "images/commun/echeance.h"

#include <QImage>

// Une grille HEIF réduite tuile à tuile (--fit) : libheif 1.15 la décoderait entière, en plans
// YCbCr puis en RVBA de toute sa taille, pour n'en montrer que la réduction.
namespace Photos {

// La grille réduite droit à cette taille (avant ses rotations), puis tournée comme elle le
// dit : seules la sortie et les tuiles en cours de lecture tiennent en mémoire.
// Le contexte voit les tuiles comme des images à part (dévoilées) ; elles se lisent sur
// plusieurs fils. Nulle si une tuile ne se lit pas, ou passé l'échéance.
QImage ReduitTuileATuile(heif_context *contexte, const TGrilleHeif &grille, QSize tuile,
                         QSize taille, const heif_decoding_options &options,
                         const TEcheance &echeance);

} // namespace Photos
