/*
 * Waiting and timer starts both rest on the clock here. AttendsJusqua drains pending events,
 * measures what remains against Instant, then arms a single-shot timer through DemarreMinuterie
 * and sleeps in the event loop until it fires. While instantFixe holds a value, waiting only moves
 * that value forward. Both switches are plain globals without a lock.
 */
#include "minuteries.h"

#include "platform/erreurs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace Plateforme {
namespace {
bool manqueSimule = false;
std::optional<qint64> instantFixe;
} // namespace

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

qint64 Instant()
{
    if (instantFixe)
        return *instantFixe;
    static QElapsedTimer depuis = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return depuis.nsecsElapsed();
}

void AttendsJusqua(qint64 instant)
{
    if (instantFixe) {
        // qMax keeps the pinned clock monotonic: a target already past leaves it unchanged.
        instantFixe = qMax(*instantFixe, instant);
        return;
    }
    // En retard, les événements passent quand même : une machine chargée répond encore.
    QCoreApplication::processEvents();
    // Measured after processEvents, because the handlers just run may have used up part of the
    // wait.
    const qint64 reste = instant - Instant();
    if (reste <= 0)
        return;
    QTimer minuterie;
    minuterie.setSingleShot(true);
    minuterie.setTimerType(Qt::PreciseTimer);
    // À la milliseconde près, vers le haut : une attente n'en finit jamais avant son terme.
    minuterie.setInterval(static_cast<int>((reste + 999999) / 1000000));
    bool fini = false;
    QObject::connect(&minuterie, &QTimer::timeout, [&fini] { fini = true; });
    DemarreMinuterie(minuterie);
    // Other events wake this loop too, so only fini ends it.
    while (!fini)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void FixeInstant(std::optional<qint64> instant)
{
    instantFixe = instant;
}

} // namespace Plateforme
