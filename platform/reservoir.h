#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace Plateforme {

// Ce que regarde une tâche pour savoir qu'on ne la veut plus : levée, elle s'arrête à sa
// prochaine vérification, et ce qu'elle rend est jeté.
using TAnnulation = std::shared_ptr<std::atomic<bool>>;

struct TEtatTache;
struct TCommunReservoir;

// Une tâche confiée au réservoir, vue de qui l'a confiée ; ses copies parlent de la même.
class TTache
{
public:
    TTache() = default;

    // Plus voulue : pas encore commencée, elle ne commencera pas ; commencée, son annulation est
    // levée.
    void Annule() const;
    // Jusqu'à sa fin. Pas encore commencée, elle se fait ici, sur ce fil : qui attend une tâche
    // n'attend jamais qu'un fil se libère.
    void Attends() const;
    // Faite, ou retirée avant de commencer.
    bool Finie() const;
    explicit operator bool() const { return static_cast<bool>(etat); }

private:
    friend class TReservoir;
    std::shared_ptr<TEtatTache> etat;
};

// Des fils de travail, faits à la demande jusqu'à un plafond, qui prennent les tâches dans
// l'ordre où elles sont confiées. Un fil sans tâche dort sur une condition, et finit après un
// temps d'oisiveté. Une tâche ne lève rien, ne touche à aucun widget et regarde son annulation
// ; elle peut en attendre une autre (Attends) ou partager son travail (EnParallele) sans risquer
// d'attendre un fil.
class TReservoir
{
public:
    explicit TReservoir(int filsMax, std::chrono::milliseconds oisivete = std::chrono::seconds(30));
    // Arrête, en attendant ses fils une seconde au plus ; ceux qui tournent encore au-delà sont
    // laissés à leur tâche.
    ~TReservoir();
    TReservoir(const TReservoir &) = delete;
    TReservoir &operator=(const TReservoir &) = delete;

    // travail(annulation) sur un fil du réservoir, dès qu'un est libre ; jamais sur celui qui
    // confie, qui peut le faire sous son propre verrou. Après l'arrêt, rien ne se fait : la
    // tâche rendue est finie, son annulation levée.
    TTache Confie(std::function<void(const TAnnulation &annulation)> travail);

    // Plus rien ne commence : ce qui attendait est retiré, ce qui tourne annulé, et les fils
    // sont joints, au plus ce temps. Vrai s'ils le sont tous ; faux si l'un d'eux est pris dans
    // un appel qui ne rend pas la main (un partage qui ne répond plus) : il n'est pas attendu,
    // et le processus ne doit pas défaire ce que sa tâche peut toucher (std::_Exit).
    bool Arrete(std::chrono::milliseconds delai);

    int FilsMax() const;
    // Les fils en vie, oisifs compris.
    int Fils() const;
    // Ceux qui prendraient une tâche tout de suite : oisifs, ou encore à faire.
    int Libres() const;

private:
    std::shared_ptr<TCommunReservoir> commun;
};

// Le réservoir du programme : tout travail hors du fil de l'interface y passe (lectures,
// rangement, parcours et suivi des dossiers, travail partagé des lecteurs et des effets).
TReservoir &Reservoir();

} // namespace Plateforme
