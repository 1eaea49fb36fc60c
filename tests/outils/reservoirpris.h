#pragma once

#include "platform/reservoir.h"

#include <QSemaphore>
#include <vector>

// Tous les fils du réservoir du programme pris par des tâches qui attendent, jusqu'à la fin de
// l'objet : ce qui passe par le réservoir doit alors se faire sans lui.
class TReservoirPris
{
public:
    TReservoirPris();
    ~TReservoirPris();
    TReservoirPris(const TReservoirPris &) = delete;
    TReservoirPris &operator=(const TReservoirPris &) = delete;

    // Chaque fil tient la sienne (attendu cinq secondes au plus) : QVERIFY(pris.Tous()).
    bool Tous() const;

private:
    QSemaphore permis;
    std::vector<Plateforme::TTache> taches;
};
