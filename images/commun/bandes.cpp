#include "bandes.h"

#include "platform/parallele.h"

#include <QtGlobal>
#include <algorithm>

namespace Photos {

void EnBandes(int lignes, const std::function<void(int debut, int fin)> &travail)
{
    constexpr int LignesMin = 16;
    const int fils = Plateforme::FilsEnParallele();
    const int bandes = std::clamp(lignes / LignesMin, 1, fils > 1 ? 2 * fils : 1);
    Plateforme::EnParallele(bandes, fils, [&](int i) {
        travail(int(qint64(lignes) * i / bandes), int(qint64(lignes) * (i + 1) / bandes));
    });
}

} // namespace Photos
