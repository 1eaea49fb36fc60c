#pragma once

#include <functional>
#include <memory>

namespace Plateforme {

// Fait travail(0) … travail(morceaux − 1), chacun une fois, sur fils fils au plus : ceux de
// travail du programme et celui qui appelle ; puis rend la main. Celui qui appelle prend les
// morceaux qu'aucun fil n'a encore pris : des fils tous occupés ailleurs le retardent, ne le
// bloquent pas. Pour un travail bref et partagé en morceaux égaux, qui ne touche à aucun widget et
// ne lève rien.
void EnParallele(int morceaux, int fils, const std::function<void(int morceau)> &travail);

struct TPartage; // ce que partagent l'appelant et ses aides (parallele.cpp)

// Le même travail confié à aides fils du programme pendant que l'appelant fait autre chose ;
// Acheve (ou la destruction) lui fait faire les morceaux qu'aucun n'a encore pris, puis attend
// les autres. Des fils tous occupés ailleurs le retardent, ne le bloquent pas.

class TTravailConfie
{
public:
    TTravailConfie(int morceaux, int aides, std::function<void(int morceau)> travail);
    ~TTravailConfie();
    TTravailConfie(const TTravailConfie &) = delete;
    TTravailConfie &operator=(const TTravailConfie &) = delete;

    void Acheve();

private:
    std::shared_ptr<TPartage> partage; // nul une fois achevé
};

// Combien de fils travaillent ensemble au plus : la mémoire ne va pas plus vite au-delà.
int FilsEnParallele();

} // namespace Plateforme
