/*
 * Starts timers and turns a start that yields no timer id into an exception, with a switch that
 * forces this failure.
 */
#include "minuteries.h"

#include "platform/erreurs.h"

#include <QTimer>

namespace Plateforme {
namespace {
bool manqueSimule = false;
}

void DemarreMinuterie(QTimer &minuterie)
{
    if (!manqueSimule)
        minuterie.start();
    if (manqueSimule || minuterie.timerId() <= 0) {
        minuterie.stop();
        throw Erreur(Traduit("Erreurs", "Pas assez de timers disponibles"));
    }
}

void ManqueDeMinuteries(bool manque)
{
    manqueSimule = manque;
}

} // namespace Plateforme
