/*
 * Limits a decode by the CPU time of the thread that created the deadline, so time spent waiting
 * does not count. It starts with a quarter of the delay; Accorde then widens it with the image
 * size, and Depassee also reports a cancellation.
 */
#include "echeance.h"

#include "bitmap/limites.h"

#include <pthread.h>

namespace Photos {
namespace {

qint64 Maintenant(clockid_t horloge)
{
    timespec t{};
    clock_gettime(horloge, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

TEcheance::TEcheance(std::chrono::nanoseconds delai, TAnnulation annulation)
    : delai(qMax<qint64>(0, delai.count())), annulation(std::move(annulation))
{
    pthread_getcpuclockid(pthread_self(), &horloge);
    debut = Maintenant(horloge);
    limite = debut + this->delai / 4;
}

void TEcheance::Accorde(QSize taille) const
{
    if (delai < 0)
        return;
    const double part =
        double(qBound<qint64>(0, qint64(taille.width()) * taille.height(), Bitmap::PixelsMax)) /
        double(Bitmap::PixelsMax);
    // The limit counts from debut, not from now: half of PixelsMax gives 0.25 + 0.375, or 62.5 %
    // of the delay.
    limite = debut + qint64(double(delai) * (0.25 + 0.75 * part));
}

bool TEcheance::Depassee() const
{
    if (annulation && annulation->load(std::memory_order_relaxed))
        return true;
    const qint64 l = limite;
    return l >= 0 && Maintenant(horloge) >= l;
}

} // namespace Photos
