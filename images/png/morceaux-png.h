#pragma once

#include "images/commun/flux.h"
#include "images/commun/source.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QSize>

// Les contrôles de structure faits avant tout décodage, sur le fichier parcouru en avant :
// certains lecteurs de Qt disent réussir sur un fichier tronqué et comblent le manque, ou
// composent une animation sur une mémoire qu'ils n'ont pas effacée ; libpng croit la longueur
// que chaque morceau annonce.
namespace Photos {

// Ce qui sert d'un PNG : les parties du fichier qui font son image ; d'un PNG animé dont
// l'image par défaut n'est pas de l'animation, un PNG fait de sa première trame (son en-tête
// refait, ses données en IDAT), à poser à sa place sur la toile, comme le font les navigateurs.
struct TMorceauxPng
{
    QList<TPlage> Gardees;
    QList<TPlage> Trame; // vide : l'image par défaut est celle qu'on montre
    QSize TailleTrame;
    QSize Toile;
    QPoint Place;
};

// PNG : les morceaux, de la signature à IEND, chacun dans ce qui reste du fichier (sinon,
// faux : le fichier est tronqué).
bool MorceauxPng(TFlux &flux, TMorceauxPng &png);

} // namespace Photos
