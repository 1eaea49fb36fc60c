// Effets 23 à 26 : des morceaux de l'image jetés au hasard, puis un balayage qui la complète.
#include "effets.h"

#include "platform/hasard.h"

namespace {
int Hasard(int n)
{
    return static_cast<int>(Plateforme::Aleatoire(static_cast<quint32>(n)));
}

// Plus la vitesse est haute, moins de pavés, et plus grands ; hors de 1 à 20, la ligne
// de la table la plus proche.
int DiviseurDePave(int vitesse)
{
    if (vitesse <= 5)
        return 5;
    if (vitesse <= 10)
        return 4;
    if (vitesse <= 15)
        return 3;
    return 2;
}
} // namespace

// Le balayage final va toujours à la vitesse 10, quel que soit le réglage, qui est rendu après.
void TEffets::AVitesseDix(void (TEffets::*fermeture)())
{
    const quint8 gardee = Vitesse();
    ChangeVitesse(10);
    (this->*fermeture)();
    ChangeVitesse(gardee);
}

void TEffets::EffetLignesAleatoires()
{
    Plateforme::Reamorce();
    const int n = 2 * H();
    for (int i = 1; i <= n; ++i) {
        Ligne(Hasard(H()));
        Rythme(i);
    }
    AVitesseDix(&TEffets::EffetEntrelaceHautBas);
}

void TEffets::EffetColonnesAleatoires()
{
    Plateforme::Reamorce();
    const int n = 2 * W();
    for (int i = 1; i <= n; ++i) {
        Colonne(Hasard(W()));
        Rythme(i);
    }
    AVitesseDix(&TEffets::EffetEntrelaceGaucheDroite);
}

void TEffets::EffetQuadrillageAleatoire()
{
    Plateforme::Reamorce();
    const int n = 3 * qMin(W(), H()) / 2;
    for (int i = 1; i <= n; ++i) {
        // La colonne se tire avant la ligne : l'ordre des tirages fixe ce qu'une heure produit.
        Colonne(Hasard(W()));
        Ligne(Hasard(H()));
        Rythme(i);
    }
    AVitesseDix(&TEffets::EffetGrille);
}

void TEffets::EffetPavesAleatoires()
{
    Plateforme::Reamorce();
    const int d = DiviseurDePave(Vitesse());
    const int n = 30 * (20 - Vitesse());
    for (int i = 1; i <= n; ++i) {
        // Un tirage par instruction : l'ordre x, y, largeur, hauteur fait la suite des pavés.
        const int x = Hasard(W());
        const int y = Hasard(H());
        const int largeur = Hasard(W() / d) + 1;
        const int hauteur = Hasard(H() / d) + 1;
        Devoile({x, y, x + largeur, y + hauteur});
        PointDeRythme();
    }
    EffetDirect();
}
