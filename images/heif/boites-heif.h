#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSize>

// Ce que les boîtes d'un HEIF disent de son image principale, lu avant libheif, qui ne le
// donne pas : sa nature, et le nombre et la taille des tuiles d'une grille.
namespace Photos {

struct TStructureHeif
{
    QByteArray Nature; // « hvc1 », « av01 », « grid »… ; vide si la boîte meta ne se lit pas
    qint64 Tuiles = 0;    // les images qui composent une grille
    QSize Tuile;          // la taille déclarée de la première
    bool Tronque = false; // des données annoncées au-delà de la fin du fichier
};

// Lu depuis le début du fichier ; la position est ensuite indéfinie. Une boîte meta de plus
// de 16 Mio n'est pas lue (structure vide).
TStructureHeif StructureHeif(QIODevice &fichier);

} // namespace Photos
