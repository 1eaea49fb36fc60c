/*
 * Splits a count of rows into contiguous bands and runs a callback on them through Qt's thread
 * pool, returning once the last band is done.
 */
#include "bandes.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <numeric>
#include <sched.h>
#include <vector>

namespace Photos {
namespace {

int ProcesseursPermis()
{
    cpu_set_t permis;
    CPU_ZERO(&permis);
    return sched_getaffinity(0, sizeof permis, &permis) == 0 ? CPU_COUNT(&permis) : 1;
}

} // namespace

void EnBandes(int lignes, const std::function<void(int debut, int fin)> &travail)
{
    constexpr int LignesMin = 16;
    const int bandes = std::clamp(lignes / LignesMin, 1, 2 * std::min(ProcesseursPermis(), 8));
    if (bandes <= 1) {
        travail(0, lignes);
        return;
    }
    std::vector<int> rangs(static_cast<size_t>(bandes));
    std::iota(rangs.begin(), rangs.end(), 0);
    QtConcurrent::blockingMap(rangs, [&](int i) {
        // Each bound is computed from i in 64 bits, so neighbours share an edge and no row is
        // lost: 100 rows in 6 bands start at 0, 16, 33, 50, 66 and 83.
        travail(int(qint64(lignes) * i / bandes), int(qint64(lignes) * (i + 1) / bandes));
    });
}

} // namespace Photos
