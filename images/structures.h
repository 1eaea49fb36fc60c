#pragma once

#include "images/flux.h"
#include "images/source.h"

#include <QByteArray>
#include <QList>
#include <cstring>

// Les contrôles de structure faits avant tout décodage, sur le fichier parcouru en avant :
// certains lecteurs de Qt disent réussir sur un fichier tronqué et comblent le manque, ou
// composent une animation sur une mémoire qu'ils n'ont pas effacée ; libpng croit la longueur
// que chaque morceau annonce.
namespace Photos {

// Vrai si la nature d'un morceau (PNG, RIFF), ses quatre lettres, est celle-ci.
inline bool Nature(const char *nature, const char *nom)
{
    return std::memcmp(nature, nom, 4) == 0;
}

// PNG : les morceaux, de la signature à IEND, chacun dans ce qui reste du fichier (sinon,
// faux : le fichier est tronqué). Rend les parties du fichier qui servent à l'image et, si on
// le demande, le profil de couleurs décompressé (vide au-delà de Photos::ProfilMax).
bool MorceauxPng(TFlux &flux, QList<TPlage> &gardees, QByteArray *profil = nullptr);

} // namespace Photos
