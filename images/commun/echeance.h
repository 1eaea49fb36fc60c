#pragma once

#include <QSize>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>

namespace Photos {

// Ce que le pilote garde d'une lecture pour l'annuler de dehors : levé, l'échéance de la
// lecture est passée, et son lecteur s'arrête à sa prochaine vérification.
using TAnnulation = std::shared_ptr<std::atomic<bool>>;

// L'heure, en temps de processeur du fil qui décode, au-delà de laquelle un décodage est
// abandonné : aucun fichier ne tient le diaporama. Le délai est celui d'une image de la plus
// grande taille admise ; tant que la taille n'est pas connue, et pour une petite image, il en
// reste le quart, plus ce que sa taille demande. Se crée sur le fil qui décode ; se consulte de
// tout fil (libheif lit aussi depuis les siens). Par défaut, jamais dépassée.
class TEcheance
{
public:
    TEcheance() = default;
    explicit TEcheance(std::chrono::nanoseconds delai, TAnnulation annulation = {});
    TEcheance(const TEcheance &) = delete;
    TEcheance &operator=(const TEcheance &) = delete;

    // La taille annoncée de l'image, dès que le lecteur la connaît : le délai s'y ajuste.
    void Accorde(QSize taille) const;
    // Dès lors, le temps de processeur de tout le processus compte, ce qui reste du délai
    // gardé : pour un décodeur qui travaille aussi sur ses propres fils (libde265). Avant les
    // fils, sur le fil qui décode.
    void CompteLeProcessus() const;
    bool Depassee() const;

private:
    mutable std::atomic<clockid_t> horloge{CLOCK_THREAD_CPUTIME_ID};
    mutable std::atomic<qint64> debut{0};
    qint64 delai = -1; // en nanosecondes ; négatif : jamais
    mutable std::atomic<qint64> limite{-1};
    TAnnulation annulation;
};

} // namespace Photos
