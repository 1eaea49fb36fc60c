#include "parallele.h"

#include "platform/reservoir.h"

#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace Plateforme {
namespace {

// Ce que partagent l'appelant et ses aides.
struct TPartage
{
    std::function<void(int)> travail;
    int morceaux = 0;
    std::atomic<int> suivant{0};
    std::mutex verrou;
    std::condition_variable fin;
    int faits = 0; // sous le verrou

    void Prend()
    {
        int fait = 0;
        for (int i; (i = suivant.fetch_add(1, std::memory_order_relaxed)) < morceaux; ++fait)
            travail(i);
        if (fait == 0)
            return;
        const std::lock_guard garde(verrou);
        faits += fait;
        if (faits == morceaux)
            fin.notify_all();
    }
};

} // namespace

int FilsEnParallele()
{
    return qBound(1, QThread::idealThreadCount(), 8);
}

// Des aides que le réservoir prendrait tout de suite, autant que de fils voulus : au-delà, ses
// fils sont pris ailleurs, et d'autres aides ne feraient qu'attendre derrière. Une aide qui
// n'a pas commencé quand tout est fait est retirée : l'appelant n'attend jamais qu'elle.
void EnParallele(int morceaux, int fils, const std::function<void(int morceau)> &travail)
{
    if (morceaux <= 1) {
        if (morceaux == 1)
            travail(0);
        return;
    }
    auto partage = std::make_shared<TPartage>();
    partage->travail = travail;
    partage->morceaux = morceaux;
    const int aides = std::min({fils, morceaux, Reservoir().Libres() + 1}) - 1;
    std::vector<TTache> taches;
    taches.reserve(std::size_t(std::max(aides, 0)));
    for (int i = 0; i < aides; ++i)
        taches.push_back(Reservoir().Confie([partage](const TAnnulation &) { partage->Prend(); }));
    partage->Prend();
    {
        std::unique_lock garde(partage->verrou);
        partage->fin.wait(garde, [&] { return partage->faits == partage->morceaux; });
    }
    for (const TTache &t : taches)
        t.Annule();
}

} // namespace Plateforme
