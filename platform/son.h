#pragma once

#include <functional>

namespace Plateforme {

// Le signal sonore d'une frappe refusée.
void Bip();

// Les essais l'entendent à la place du haut-parleur (vide : le vrai signal).
void InterceptBip(std::function<void()> ecoute);

} // namespace Plateforme
