/*
 * Measures a decode against a processor-time budget. The constructor opens a quarter of the delay,
 * Accorde() recomputes the limit from the start mark once the size is known, and Depassee() looks
 * at the cancel flag before the clock.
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
    // This id names the creating thread's clock; CLOCK_THREAD_CPUTIME_ID would measure whichever
    // thread calls Depassee().
    clockid_t fil = CLOCK_THREAD_CPUTIME_ID;
    pthread_getcpuclockid(pthread_self(), &fil);
    horloge = fil;
    debut = Maintenant(fil);
    limite = debut + this->delai / 4;
}

void TEcheance::Accorde(QSize taille) const
{
    if (delai < 0)
        return;
    const double part =
        double(qBound<qint64>(0, qint64(taille.width()) * taille.height(), Bitmap::PixelsMax)) /
        double(Bitmap::PixelsMax);
    // With a delay of 8 s, an image of half PixelsMax gets 8 x (0.25 + 0.375) = 5 s, counted from
    // debut.
    limite = debut + qint64(double(delai) * (0.25 + 0.75 * part));
}

void TEcheance::CompteLeProcessus() const
{
    if (delai < 0 || horloge == CLOCK_PROCESS_CPUTIME_ID)
        return;
    const qint64 avant = Maintenant(horloge);
    const qint64 apres = Maintenant(CLOCK_PROCESS_CPUTIME_ID);
    // Both marks shift by the gap between the clocks: a limit of 10 with the thread at 4 and the
    // process at 9 becomes 15, still 6 away.
    debut = debut + (apres - avant);
    limite = limite + (apres - avant);
    horloge = CLOCK_PROCESS_CPUTIME_ID;
}

bool TEcheance::Depassee() const
{
    if (annulation && annulation->load(std::memory_order_relaxed))
        return true;
    const qint64 l = limite;
    return l >= 0 && Maintenant(horloge) >= l;
}

} // namespace Photos
