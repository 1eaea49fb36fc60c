#include "reservoir.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Plateforme {

enum class TPhase : unsigned char { Attend, Tourne, Finie };

struct TEtatTache
{
    std::function<void(const TAnnulation &)> travail;
    TAnnulation annulation = std::make_shared<std::atomic<bool>>(false);
    TPhase phase = TPhase::Attend; // sous le verrou du réservoir
    std::shared_ptr<TCommunReservoir> commun;
};

// Tenu par le réservoir et par chacun de ses fils : un fil pris dans un appel sans fin lui
// survit.
struct TCommunReservoir
{
    std::mutex verrou;
    std::condition_variable travail; // une tâche à prendre, ou l'arrêt
    std::condition_variable fin;     // une tâche finie, ou un fil parti
    std::deque<std::shared_ptr<TEtatTache>> file;
    std::vector<std::shared_ptr<TEtatTache>> tournent;
    std::unordered_map<std::thread::id, std::thread> fils;
    std::vector<std::thread> partis; // sortis de leur boucle, à joindre
    int filsMax = 1;
    std::chrono::milliseconds oisivete{0};
    int oisifs = 0;
    int guetteurs = 0; // qui attend une tâche (Attends) ou les fils (Arrete)
    bool arrete = false;

    // Sous le verrou.
    void Finit(TEtatTache &t)
    {
        t.phase = TPhase::Finie;
        if (guetteurs > 0)
            fin.notify_all();
    }

    void Retire(const std::shared_ptr<TEtatTache> &t)
    {
        file.erase(std::remove(file.begin(), file.end(), t), file.end());
    }

    // Le travail de la tâche, fait sur ce fil ; verrou tenu à l'entrée et à la sortie.
    void Fait(std::unique_lock<std::mutex> &garde, const std::shared_ptr<TEtatTache> &t)
    {
        t->phase = TPhase::Tourne;
        tournent.push_back(t);
        std::function<void(const TAnnulation &)> travail = std::move(t->travail);
        garde.unlock();
        travail(t->annulation);
        // Ce que tient le travail est rendu avant qu'il ne compte pour fini.
        travail = nullptr;
        garde.lock();
        tournent.erase(std::find(tournent.begin(), tournent.end(), t));
        Finit(*t);
    }
};

namespace {

void Boucle(std::shared_ptr<TCommunReservoir> c)
{
    pthread_setname_np(pthread_self(), "pivorelle-fil");
    std::unique_lock garde(c->verrou);
    for (;;) {
        ++c->oisifs;
        const bool reveil =
            c->travail.wait_for(garde, c->oisivete, [&] { return c->arrete || !c->file.empty(); });
        --c->oisifs;
        if (c->arrete || !reveil)
            break;
        const std::shared_ptr<TEtatTache> t = std::move(c->file.front());
        c->file.pop_front();
        c->Fait(garde, t);
    }
    if (auto soi = c->fils.find(std::this_thread::get_id()); soi != c->fils.end()) {
        c->partis.push_back(std::move(soi->second));
        c->fils.erase(soi);
    }
    if (c->guetteurs > 0)
        c->fin.notify_all();
}

void Joins(std::vector<std::thread> &fils)
{
    for (std::thread &f : fils)
        f.join();
    fils.clear();
}

} // namespace

void TTache::Annule() const
{
    if (!etat)
        return;
    etat->annulation->store(true);
    std::function<void(const TAnnulation &)> retire;
    const std::lock_guard garde(etat->commun->verrou);
    if (etat->phase == TPhase::Attend) {
        etat->commun->Retire(etat);
        retire = std::move(etat->travail); // rendu hors du verrou
        etat->commun->Finit(*etat);
    }
}

void TTache::Attends() const
{
    if (!etat)
        return;
    TCommunReservoir &c = *etat->commun;
    std::unique_lock garde(c.verrou);
    if (etat->phase == TPhase::Attend) {
        c.Retire(etat);
        c.Fait(garde, etat);
        return;
    }
    ++c.guetteurs;
    c.fin.wait(garde, [&] { return etat->phase == TPhase::Finie; });
    --c.guetteurs;
}

bool TTache::Finie() const
{
    if (!etat)
        return true;
    const std::lock_guard garde(etat->commun->verrou);
    return etat->phase == TPhase::Finie;
}

TReservoir::TReservoir(int filsMax, std::chrono::milliseconds oisivete)
    : commun(std::make_shared<TCommunReservoir>())
{
    commun->filsMax = std::max(1, filsMax);
    commun->oisivete = oisivete;
}

TReservoir::~TReservoir()
{
    Arrete(std::chrono::seconds(1));
}

TTache TReservoir::Confie(std::function<void(const TAnnulation &annulation)> travail)
{
    TTache tache;
    tache.etat = std::make_shared<TEtatTache>();
    tache.etat->travail = std::move(travail);
    tache.etat->commun = commun;
    std::vector<std::thread> partis;
    {
        std::unique_lock garde(commun->verrou);
        partis.swap(commun->partis);
        if (commun->arrete) {
            tache.etat->annulation->store(true);
            tache.etat->travail = nullptr;
            tache.etat->phase = TPhase::Finie;
            return tache;
        }
        commun->file.push_back(tache.etat);
        // Un fil de plus quand les oisifs ne suffisent pas à ce qui attend. Faute de pouvoir
        // en faire, la tâche attend le prochain libre (ou la prochaine confiée, qui réessaie) ;
        // qui l'attend la fait lui-même.
        if (commun->file.size() > std::size_t(commun->oisifs) &&
            int(commun->fils.size()) < commun->filsMax) {
            try {
                std::thread f(Boucle, commun);
                const std::thread::id id = f.get_id();
                commun->fils.emplace(id, std::move(f));
            } catch (const std::system_error &) {
            }
        }
        // Réveillé hors du verrou, un fil n'attend pas aussitôt qu'on le rende.
        garde.unlock();
        commun->travail.notify_one();
    }
    Joins(partis);
    return tache;
}

bool TReservoir::Arrete(std::chrono::milliseconds delai)
{
    std::vector<std::thread> fils;
    std::deque<std::shared_ptr<TEtatTache>> retirees;
    bool tous;
    {
        std::unique_lock garde(commun->verrou);
        commun->arrete = true;
        retirees.swap(commun->file);
        for (const std::shared_ptr<TEtatTache> &t : retirees) {
            t->annulation->store(true);
            commun->Finit(*t);
        }
        for (const std::shared_ptr<TEtatTache> &t : commun->tournent)
            t->annulation->store(true);
        commun->travail.notify_all();
        ++commun->guetteurs;
        tous = commun->fin.wait_for(garde, delai, [&] { return commun->fils.empty(); });
        --commun->guetteurs;
        fils.swap(commun->partis);
        for (auto &[id, f] : commun->fils)
            f.detach(); // pris dans un appel : sa tâche finira seule, ou jamais
        commun->fils.clear();
    }
    Joins(fils);
    for (const std::shared_ptr<TEtatTache> &t : retirees)
        t->travail = nullptr;
    return tous;
}

int TReservoir::FilsMax() const
{
    return commun->filsMax;
}

int TReservoir::Fils() const
{
    const std::lock_guard garde(commun->verrou);
    return int(commun->fils.size());
}

int TReservoir::Libres() const
{
    const std::lock_guard garde(commun->verrou);
    return std::max(0, commun->oisifs - int(commun->file.size())) + commun->filsMax -
           int(commun->fils.size());
}

TReservoir &Reservoir()
{
    // Les lectures, le parcours et ses éclaireurs (seize au plus), le rangement et ses
    // lecteurs de dates, le travail partagé des lecteurs et des effets : chacun borne le sien,
    // le plafond ne sert qu'aux appels qui ne rendent plus la main.
    static TReservoir reservoir(64);
    return reservoir;
}

} // namespace Plateforme
