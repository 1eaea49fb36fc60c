// L'effet 1 : la photo entière en un pas. Il finit aussi les effets 15, 18 et 26.
#include "effets.h"

#include "platform/hasard.h"

void TEffets::EffetDirect()
{
    Devoile({0, 0, W(), H()});
}

// Le fondu : l'image d'avant cède à la photo par pas égaux, chacun à la vitesse des
// effets ; le dernier pas est la photo elle-même, copiée.
void TEffets::EffetFondu()
{
    for (int k = 1; k < PasDuFondu; ++k) {
        Melange(k, PasDuFondu);
        Rythme(k);
    }
    Devoile({0, 0, W(), H()});
    Rythme(PasDuFondu);
}

int TireEffet(std::span<const int> permis)
{
    if (permis.empty())
        return static_cast<int>(Plateforme::Aleatoire(NombreEffetsTires)) + 1;
    return permis[Plateforme::Aleatoire(static_cast<quint32>(permis.size()))];
}
