#include "parallele.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace Plateforme {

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

namespace {

// Les demandes d'aide, une par tâche confiée au réservoir, passées sous un verrou de la
// bibliothèque standard plutôt que par la tâche elle-même : ThreadSanitizer voit ce passage, pas
// celui de Qt. Une tâche qui part tard aide l'appel en cours, ou personne.
std::mutex verrouDemandes;
std::deque<std::shared_ptr<TPartage>> demandes;
// Les tâches confiées qui n'ont pas encore commencé : au-delà de FilsEnParallele, les fils du
// réservoir sont pris ailleurs, et d'autres tâches ne feraient qu'attendre derrière.
std::atomic<int> enRoute{0};

void Aide()
{
    enRoute.fetch_sub(1, std::memory_order_relaxed);
    std::shared_ptr<TPartage> partage;
    {
        const std::lock_guard garde(verrouDemandes);
        if (demandes.empty())
            return; // l'appelant a tout fait seul
        partage = std::move(demandes.front());
        demandes.pop_front();
    }
    partage->Prend();
}

void RetireDemandes(const std::shared_ptr<TPartage> &partage)
{
    const std::lock_guard garde(verrouDemandes);
    demandes.erase(std::remove(demandes.begin(), demandes.end(), partage), demandes.end());
}

} // namespace

int FilsEnParallele()
{
    return qBound(1, QThread::idealThreadCount(), 8);
}

// Sur le réservoir de fils de Qt, celui de QtConcurrent. Qui unira les réservoirs du programme
// n'aura que ce constructeur à changer.
TTravailConfie::TTravailConfie(int morceaux, int aides, std::function<void(int morceau)> travail)
    : partage(std::make_shared<TPartage>())
{
    partage->travail = std::move(travail);
    partage->morceaux = qMax(0, morceaux);
    const int plafond = FilsEnParallele();
    for (int i = 0; i < qMin(aides, morceaux) && enRoute.load() < plafond; ++i) {
        {
            const std::lock_guard garde(verrouDemandes);
            demandes.push_back(partage);
        }
        enRoute.fetch_add(1, std::memory_order_relaxed);
        QThreadPool::globalInstance()->start(Aide);
    }
}

TTravailConfie::~TTravailConfie()
{
    Acheve();
}

void TTravailConfie::Acheve()
{
    if (!partage)
        return;
    partage->Prend();
    {
        std::unique_lock garde(partage->verrou);
        partage->fin.wait(garde, [&] { return partage->faits == partage->morceaux; });
    }
    RetireDemandes(partage); // celles qu'aucune tâche n'a prises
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
    TTravailConfie(morceaux, qMin(fils, morceaux) - 1, travail).Acheve();
}

} // namespace Plateforme
