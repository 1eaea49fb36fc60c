// L'effet 1 : la photo entière en un pas. Il finit aussi les effets 15, 18 et 26.
#include "effets.h"

#include "platform/hasard.h"
#include "platform/minuteries.h"

#include <cmath>

void TEffets::EffetDirect()
{
    Devoile({0, 0, W(), H()});
}

namespace {

// L'instant de la k-ième image de l'écran depuis le début du fondu, en nanosecondes, et la
// première image d'après un instant.
qint64 InstantDeLImage(qint64 k, double frequence)
{
    return std::llround(double(k) * 1e9 / frequence);
}

qint64 ImageApres(qint64 instant, double frequence)
{
    return qint64(std::floor(double(instant) * frequence / 1e9)) + 1;
}

} // namespace

// Le fondu : l'image d'avant cède à la photo au fil de l'horloge, pas des pas. Chaque image
// de l'écran reçoit la part de son instant, mêlée avant lui ; une machine lente ou chargée en
// montre moins, le fondu n'en dure pas plus. Le dernier pas est la photo elle-même, copiée,
// au terme.
void TEffets::EffetFondu()
{
    const qint64 duree = DureeFondu(), debut = Plateforme::Instant();
    const double frequence = FrequenceEcran();
    for (qint64 k = 1;;) {
        const qint64 instant = InstantDeLImage(k, frequence);
        if (instant >= duree || Interrompu())
            break;
        Melange(int(instant * PartsDuFondu / duree), PartsDuFondu, instant);
        PointDeFondu(debut + instant);
        // En retard, l'image suivante est la première encore à venir.
        k = qMax(k + 1, ImageApres(Plateforme::Instant() - debut, frequence));
    }
    Devoile({0, 0, W(), H()});
    PointDeFondu(Interrompu() ? Plateforme::Instant() : debut + duree);
}

int TireEffet(std::span<const int> permis)
{
    if (permis.empty())
        return static_cast<int>(Plateforme::Aleatoire(NombreEffetsTires)) + 1;
    return permis[Plateforme::Aleatoire(static_cast<quint32>(permis.size()))];
}
