#pragma once

#include <functional>

// Le travail d'une image partagé en bandes de lignes sur les fils du réservoir de Qt, le fil
// qui appelle compris : la seule porte des lecteurs vers les fils, à changer ici seulement.
namespace Photos {

// Appelle travail(debut, fin) sur des bandes qui couvrent [0, lignes), au plus une par fil
// permis (deux fois plus, pour qu'un fil lent n'attarde pas les autres), et rend quand
// toutes sont faites. Une seule bande, sur ce fil, pour peu de lignes ou un seul processeur.
void EnBandes(int lignes, const std::function<void(int debut, int fin)> &travail);

} // namespace Photos
