#pragma once

#include <QtGlobal>
#include <chrono>

namespace Photos {

// L'heure, en temps de processeur du fil qui décode, au-delà de laquelle un décodage est
// abandonné : aucun fichier ne tient le diaporama. Se crée et se consulte sur le même fil ;
// par défaut, jamais dépassée.
class TEcheance
{
public:
    TEcheance() = default;
    // Dans tant de temps de processeur du fil appelant, à compter de maintenant.
    explicit TEcheance(std::chrono::nanoseconds delai);

    bool Depassee() const;

private:
    qint64 limite = -1; // en nanosecondes de CLOCK_THREAD_CPUTIME_ID ; -1 : jamais
};

} // namespace Photos
