#include "parallele.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Plateforme {

// Ce que partagent l'appelant et ses aides ; une aide partie tard ne trouve plus rien à faire.
struct TTravailConfie::TPartage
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

int FilsEnParallele()
{
    return qBound(1, QThread::idealThreadCount(), 8);
}

// Des aides que le réservoir prendrait tout de suite : au-delà, ses fils sont pris ailleurs, et
// d'autres aides ne feraient qu'attendre derrière.
TTravailConfie::TTravailConfie(int morceaux, int aides, std::function<void(int morceau)> travail)
    : partage(std::make_shared<TPartage>())
{
    partage->travail = std::move(travail);
    partage->morceaux = std::max(0, morceaux);
    const int n = std::min({aides, morceaux, Reservoir().Libres()});
    for (int i = 0; i < n; ++i)
        this->aides.push_back(
            Reservoir().Confie([partage = partage](const TAnnulation &) { partage->Prend(); }));
}

TTravailConfie::~TTravailConfie()
{
    Acheve();
}

// Une aide qui n'a pas commencé quand tout est fait est retirée : l'appelant n'attend jamais
// qu'elle.
void TTravailConfie::Acheve()
{
    if (!partage)
        return;
    partage->Prend();
    {
        std::unique_lock garde(partage->verrou);
        partage->fin.wait(garde, [&] { return partage->faits == partage->morceaux; });
    }
    for (const TTache &t : aides)
        t.Annule();
    aides.clear();
    partage.reset();
}

void EnParallele(int morceaux, int fils, const std::function<void(int morceau)> &travail)
{
    if (morceaux <= 1) {
        if (morceaux == 1)
            travail(0);
        return;
    }
    // L'appelant est l'un des fils.
    TTravailConfie(morceaux, std::min(fils, morceaux) - 1, travail).Acheve();
}

} // namespace Plateforme
