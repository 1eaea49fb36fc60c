#include "travailleur.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::atomic<int> lecturesEnCours{0};

// Une lecture refusée et la demande suivante se suivent à quelques microsecondes : les
// attendre en cédant le processeur coûte moins que d'endormir un fil puis de le réveiller.
constexpr std::chrono::microseconds Veille{200};

template <typename F> bool Patiente(F pret, std::chrono::microseconds delai)
{
    const auto fin = std::chrono::steady_clock::now() + delai;
    while (!pret()) {
        if (std::chrono::steady_clock::now() >= fin)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

// Ce que le fil et l'objet partagent, sous le verrou.
struct TTravailleur::TPartage
{
    std::mutex verrou;
    std::condition_variable reveil;
    TTravailleur *receveur = nullptr;      // nul : l'objet n'est plus, le fil finit
    std::atomic<quint64> dernier{0};       // le dernier numéro donné
    std::atomic<quint64> derniereFinie{0}; // celui de « finie »
    bool guettee = false; // l'objet attend le résultat (Attends) : inutile de le lui signaler
    std::optional<std::pair<quint64, TTache>> attente;
    std::optional<std::pair<quint64, TLue>> finie; // le résultat d'une lecture non annulée
    Photos::TAnnulation enCours;                   // l'annulation de la lecture qui tourne
};

TTravailleur::TTravailleur(QObject *parent) : QObject(parent), partage(std::make_shared<TPartage>())
{
    partage->receveur = this;
    std::thread(Boucle, partage).detach();
}

TTravailleur::~TTravailleur()
{
    std::lock_guard garde(partage->verrou);
    partage->receveur = nullptr;
    ++partage->dernier;
    partage->attente.reset();
    partage->finie.reset();
    if (partage->enCours)
        partage->enCours->store(true);
    partage->reveil.notify_one();
}

void TTravailleur::Demande(TTache tache)
{
    std::lock_guard garde(partage->verrou);
    voulue = ++partage->dernier;
    partage->attente.emplace(voulue, std::move(tache));
    partage->finie.reset();
    if (partage->enCours)
        partage->enCours->store(true);
    partage->reveil.notify_one();
}

void TTravailleur::Abandonne()
{
    std::lock_guard garde(partage->verrou);
    voulue = 0;
    partage->attente.reset();
    partage->finie.reset();
    if (partage->enCours)
        partage->enCours->store(true);
}

bool TTravailleur::Occupe() const
{
    std::lock_guard garde(partage->verrou);
    return partage->enCours != nullptr;
}

int TTravailleur::LecturesEnCours()
{
    return lecturesEnCours.load();
}

void TTravailleur::Boucle(std::shared_ptr<TPartage> partage)
{
    std::unique_lock garde(partage->verrou);
    for (;;) {
        const quint64 vu = partage->dernier;
        garde.unlock();
        Patiente([&] { return partage->dernier.load() != vu; }, Veille);
        garde.lock();
        partage->reveil.wait(garde, [&] { return !partage->receveur || partage->attente; });
        if (!partage->receveur)
            return;
        auto [numero, tache] = std::move(*partage->attente);
        partage->attente.reset();
        const auto annulation = std::make_shared<std::atomic<bool>>(false);
        partage->enCours = annulation;
        ++lecturesEnCours;
        garde.unlock();
        TLue lue = tache(annulation);
        // Ce que tient la lecture (sa liseuse) est rendu avant qu'elle ne compte pour finie.
        tache = nullptr;
        garde.lock();
        partage->enCours.reset();
        --lecturesEnCours;
        // Sous le verrou : l'objet ne peut disparaître entre le contrôle et l'envoi, et un
        // envoi fait avant sa disparition est retiré avec lui de la file d'événements.
        if (partage->receveur && !annulation->load()) {
            partage->finie.emplace(numero, std::move(lue));
            partage->derniereFinie = numero;
            if (!partage->guettee)
                QMetaObject::invokeMethod(partage->receveur, &TTravailleur::Recoit,
                                          Qt::QueuedConnection);
        }
    }
}

std::optional<TLue> TTravailleur::Prends()
{
    std::lock_guard garde(partage->verrou);
    return PrendsSousVerrou();
}

std::optional<TLue> TTravailleur::Attends(std::chrono::microseconds delai)
{
    {
        std::lock_guard garde(partage->verrou);
        partage->guettee = true;
    }
    Patiente([&] { return partage->derniereFinie.load() == voulue; }, delai);
    // Rangée pendant le guet, elle n'a pas été signalée : elle est prise ici, sous le même
    // verrou ; rangée après, elle le sera.
    std::lock_guard garde(partage->verrou);
    partage->guettee = false;
    return PrendsSousVerrou();
}

std::optional<TLue> TTravailleur::PrendsSousVerrou()
{
    if (!partage->finie || partage->finie->first != voulue)
        return std::nullopt;
    TLue lue = std::move(partage->finie->second);
    partage->finie.reset();
    voulue = 0;
    return lue;
}

// Une demande venue après l'envoi l'a rendu caduc, ou le résultat a déjà été pris.
void TTravailleur::Recoit()
{
    if (std::optional<TLue> lue = Prends())
        emit Lue(std::move(*lue));
}
