#pragma once

#include <functional>

namespace Plateforme {

// Fait travail(0) … travail(morceaux − 1), chacun une fois, sur fils fils au plus : ceux de
// travail du programme et celui qui appelle ; puis rend la main. Celui qui appelle prend les
// morceaux qu'aucun fil n'a encore pris : des fils tous occupés ailleurs le retardent, ne le
// bloquent pas. Pour un travail bref et partagé en morceaux égaux, qui ne touche à aucun widget et
// ne lève rien.
void EnParallele(int morceaux, int fils, const std::function<void(int morceau)> &travail);

// Combien de fils travaillent ensemble au plus : la mémoire ne va pas plus vite au-delà.
int FilsEnParallele();

} // namespace Plateforme
