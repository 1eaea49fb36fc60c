#pragma once

// Les fils de travail d'un décodeur qui en a (libde265, libjxl).
namespace Photos {

// Un fil de travail par processeur permis, huit au plus ; sur un seul, aucun : le décodeur
// travaille alors sur le fil qui l'appelle.
int FilsDeDecodage();

} // namespace Photos
