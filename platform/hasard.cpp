#include "hasard.h"

namespace Plateforme {
namespace {
std::optional<QTime> heureFixee;
quint32 graine = 0;
} // namespace

QTime HeureDuJour()
{
    return heureFixee ? *heureFixee : QTime::currentTime();
}

void FixeHeure(std::optional<QTime> heure)
{
    heureFixee = heure;
}

void Reamorce()
{
    const QTime t = HeureDuJour();
    const quint32 centiemes = static_cast<quint32>(t.msec() / 10);
    graine =
        ((static_cast<quint32>(t.hour()) * 60 + t.minute()) * 60 + t.second()) * 100 + centiemes;
}

quint32 Aleatoire(quint32 n)
{
    // Congruence linéaire sur 32 bits ; les bits de poids fort donnent le tirage.
    graine = graine * 134775813u + 1u;
    return static_cast<quint32>((static_cast<quint64>(graine) * n) >> 32);
}

} // namespace Plateforme
