#include "echeance.h"

#include <time.h>

namespace Photos {
namespace {

qint64 Maintenant()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

TEcheance::TEcheance(std::chrono::nanoseconds delai)
    : limite(Maintenant() + qMax<qint64>(0, delai.count()))
{
}

bool TEcheance::Depassee() const
{
    return limite >= 0 && Maintenant() >= limite;
}

} // namespace Photos
