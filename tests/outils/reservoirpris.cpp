/*
 * Parks one waiting task per pool thread on a shared semaphore, then frees and joins them on
 * destruction.
 */
#include "reservoirpris.h"

#include <QTest>

using namespace Plateforme;

TReservoirPris::TReservoirPris()
{
    for (int i = 0; i < Reservoir().FilsMax(); ++i)
        taches.push_back(Reservoir().Confie([this](const TAnnulation &) { permis.acquire(); }));
}

TReservoirPris::~TReservoirPris()
{
    // Permits come first: waiting before releasing them would never return.
    permis.release(int(taches.size()));
    for (const TTache &t : taches)
        t.Attends();
}

bool TReservoirPris::Tous() const
{
    return QTest::qWaitFor([] { return Reservoir().Libres() == 0; }, 5000);
}
