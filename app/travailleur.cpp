#include "travailleur.h"

#include "platform/reservoir.h"

#include <QCoreApplication>
#include <QEvent>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::atomic<int> lecturesEnCours{0};
// Un résultat rangé, que l'objet prendra sous le verrou : l'événement ne porte rien.
const QEvent::Type Arrivee = QEvent::Type(QEvent::registerEventType());

} // namespace

// Ce que l'objet et ses lectures partagent, sous le verrou.
struct TTravailleur::TPartage
{
    std::mutex verrou;
    std::condition_variable rangee;   // un résultat rangé, pour qui le guette (Attends)
    TTravailleur *receveur = nullptr; // nul : l'objet n'est plus
    quint64 dernier = 0;              // le dernier numéro donné
    quint64 derniereFinie = 0;        // celui de « finie »
    bool guettee = false; // l'objet attend le résultat (Attends) : inutile de le lui signaler
    std::optional<std::pair<quint64, TTache>> attente;
    std::optional<std::pair<quint64, TLue>> finie; // le résultat d'une lecture non annulée
    Plateforme::TTache enCours;                    // la lecture en route, commencée ou pas encore
    quint64 numeroEnCours = 0;
};

TTravailleur::TTravailleur(QObject *parent) : QObject(parent), partage(std::make_shared<TPartage>())
{
    partage->receveur = this;
}

TTravailleur::~TTravailleur()
{
    std::lock_guard garde(partage->verrou);
    partage->receveur = nullptr;
    partage->attente.reset();
    partage->finie.reset();
    partage->enCours.Annule();
}

// Sous le verrou : la lecture qui attendait part sur le réservoir. Elle ne touche au partage
// qu'à sa fin, sous ce même verrou : enCours la nomme déjà.
void TTravailleur::Lance(const std::shared_ptr<TPartage> &partage)
{
    auto [numero, tache] = std::move(*partage->attente);
    partage->attente.reset();
    partage->numeroEnCours = numero;
    partage->enCours =
        Plateforme::Reservoir().Confie([partage, numero = numero, tache = std::move(tache)](
                                           const Plateforme::TAnnulation &annulation) mutable {
            Lit(partage, numero, tache, annulation);
        });
}

void TTravailleur::Lit(const std::shared_ptr<TPartage> &partage, quint64 numero, TTache &tache,
                       const Photos::TAnnulation &annulation)
{
    ++lecturesEnCours;
    TLue lue = tache(annulation);
    // Ce que tient la lecture (sa liseuse) est rendu avant qu'elle ne compte pour finie.
    tache = nullptr;
    std::unique_lock garde(partage->verrou);
    --lecturesEnCours;
    bool guettee = false;
    // Sous le verrou : l'objet ne peut disparaître entre le contrôle et l'envoi, et un envoi
    // fait avant sa disparition est retiré avec lui de la file d'événements.
    if (partage->receveur && !annulation->load()) {
        partage->finie.emplace(numero, std::move(lue));
        partage->derniereFinie = numero;
        guettee = partage->guettee;
        if (!guettee)
            QCoreApplication::postEvent(partage->receveur, new QEvent(Arrivee));
    }
    if (partage->numeroEnCours == numero) {
        partage->enCours = {};
        partage->numeroEnCours = 0;
    }
    // Voulue pendant cette lecture, qui l'a retenue jusqu'ici.
    if (partage->receveur && partage->attente)
        Lance(partage);
    // Réveillé hors du verrou, qui guette n'attend pas aussitôt qu'on le rende.
    garde.unlock();
    if (guettee)
        partage->rangee.notify_one();
}

void TTravailleur::Demande(TTache tache)
{
    std::lock_guard garde(partage->verrou);
    voulue = ++partage->dernier;
    partage->attente.emplace(voulue, std::move(tache));
    partage->finie.reset();
    if (partage->enCours) {
        // Commencée, elle lancera la voulue en finissant ; retirée avant, c'est à nous.
        partage->enCours.Annule();
        if (!partage->enCours.Finie())
            return;
    }
    Lance(partage);
}

void TTravailleur::Abandonne()
{
    std::lock_guard garde(partage->verrou);
    voulue = 0;
    partage->attente.reset();
    partage->finie.reset();
    partage->enCours.Annule();
}

bool TTravailleur::Occupe() const
{
    std::lock_guard garde(partage->verrou);
    return !partage->enCours.Finie();
}

int TTravailleur::LecturesEnCours()
{
    return lecturesEnCours.load();
}

std::optional<TLue> TTravailleur::Prends()
{
    std::lock_guard garde(partage->verrou);
    return PrendsSousVerrou();
}

std::optional<TLue> TTravailleur::Attends(std::chrono::microseconds delai)
{
    std::unique_lock garde(partage->verrou);
    partage->guettee = true;
    // Rangée pendant le guet, elle n'a pas été signalée : elle est prise ici ; rangée après,
    // elle le sera.
    partage->rangee.wait_for(garde, delai, [&] { return partage->derniereFinie == voulue; });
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
bool TTravailleur::event(QEvent *evenement)
{
    if (evenement->type() != Arrivee)
        return QObject::event(evenement);
    if (std::optional<TLue> lue = Prends())
        emit Lue(std::move(*lue));
    return true;
}
