#include "parallele.h"

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace Plateforme {
namespace {

// Ce que partagent l'appelant et les fils : un fil qui démarre après la fin n'y trouve plus
// rien à faire, mais l'état vit jusqu'à lui.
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

// Le réservoir de fils de Qt, celui de QtConcurrent.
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
    const int aides = qMin(fils, morceaux) - 1;
    for (int i = 0; i < aides; ++i)
        QThreadPool::globalInstance()->start([partage] { partage->Prend(); });
    partage->Prend();
    std::unique_lock garde(partage->verrou);
    partage->fin.wait(garde, [&] { return partage->faits == partage->morceaux; });
}

} // namespace Plateforme
