/*
 * Derives a decoder's worker count from the processor affinity mask, with none if it cannot be
 * read.
 */
#include "fils.h"

#include <QtGlobal>
#include <sched.h>

namespace Photos {

int FilsDeDecodage()
{
    cpu_set_t permis;
    CPU_ZERO(&permis);
    const int n = sched_getaffinity(0, sizeof permis, &permis) == 0 ? CPU_COUNT(&permis) : 1;
    return n <= 1 ? 0 : qMin(n, 8);
}

} // namespace Photos
