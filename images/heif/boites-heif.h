#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QSize>
#include <optional>

// Ce que les boîtes d'un HEIF disent de son image principale, lu avant libheif, qui ne le
// donne pas : sa nature, et le nombre et la taille des tuiles d'une grille.
namespace Photos {

// Des quarts de tour dans le sens inverse des aiguilles d'une montre (irot), ou un miroir
// (imir : 0 de haut en bas, 1 de gauche à droite).
struct TTransformation
{
    bool Rotation;
    int Valeur;
};

// Ce qu'il faut pour lire une grille tuile à tuile : libheif 1.15 ne donne pas ses tuiles,
// cachées (infe) ; dévoilées d'un octet chacune, elles se lisent comme des images à part.
struct TGrilleHeif
{
    int Colonnes = 0, Rangees = 0;
    QSize Sortie;          // la taille de l'image que font les tuiles, coupées à droite et en bas
    QList<quint64> Tuiles; // les articles, rangée après rangée
    QList<qint64> Drapeaux; // dans le fichier, l'octet qui cache chaque tuile (bit 0)
    QList<int> Quarts;      // les rotations de la grille (irot), en quarts de tour dans le sens
                            // inverse des aiguilles d'une montre
};

struct TStructureHeif
{
    QByteArray Nature; // « hvc1 », « av01 », « grid »… ; vide si la boîte meta ne se lit pas
    qint64 Tuiles = 0;    // les images qui composent une grille
    QSize Tuile;          // la taille déclarée de la première
    bool Tronque = false; // des données annoncées au-delà de la fin du fichier
    // Les transformations de l'image principale, dans l'ordre de ses propriétés, et si elle
    // est aussi cadrée (clap).
    QList<TTransformation> Transformations;
    bool Cadrage = false;
    // Une grille de tuiles HEVC qui se lit tuile à tuile : chaque tuile sans autre propriété
    // que son codage et sa taille, la grille sans découpe.
    std::optional<TGrilleHeif> Grille;
};

// Lu depuis le début du fichier ; la position est ensuite indéfinie. Une boîte meta de plus
// de 16 Mio n'est pas lue (structure vide).
TStructureHeif StructureHeif(QIODevice &fichier);

} // namespace Photos
