#include "travailleur.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::atomic<int> lecturesEnCours{0};

} // namespace

// Ce que le fil et l'objet partagent, sous le verrou.
struct TTravailleur::TPartage
{
    std::mutex verrou;
    std::condition_variable reveil;
    TTravailleur *receveur = nullptr; // nul : l'objet n'est plus, le fil finit
    quint64 dernier = 0;              // le dernier numéro donné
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
        // Ce que tient la lecture (son lecteur) est rendu avant qu'elle ne compte pour finie.
        tache = nullptr;
        garde.lock();
        partage->enCours.reset();
        --lecturesEnCours;
        // Sous le verrou : l'objet ne peut disparaître entre le contrôle et l'envoi, et un
        // envoi fait avant sa disparition est retiré avec lui de la file d'événements.
        if (partage->receveur && !annulation->load()) {
            partage->finie.emplace(numero, std::move(lue));
            QMetaObject::invokeMethod(partage->receveur, &TTravailleur::Recoit,
                                      Qt::QueuedConnection);
        }
    }
}

std::optional<TLue> TTravailleur::Prends()
{
    std::lock_guard garde(partage->verrou);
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
