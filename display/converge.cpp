// Effets 14 à 22 : balayages convergents et divergents.
#include "effets.h"

namespace {
// Pour une taille impaire, le pas où les deux fronts, de même parité, se croisent :
// reculer d'une ligne là fait passer sur la parité qu'ils laisseraient de côté.
int PasDeBascule(int taille)
{
    const int moitie = taille / 2;
    return moitie % 2 == 0 ? moitie : moitie - 1;
}
} // namespace

void TEffets::EffetLignesVersMilieu()
{
    const int moitie = H() / 2 + H() % 2;
    int k = 0;
    for (int i = 0; i <= moitie; ++i) {
        Ligne(i);
        Ligne(H() - 1 - i);
        Rythme(++k);
    }
}

void TEffets::EffetLignesDepuisMilieu()
{
    const int milieu = H() / 2;
    int k = 0;
    for (int i = 0; i <= milieu; ++i) {
        Ligne(milieu - i);
        Ligne(milieu + i);
        Rythme(++k);
    }
    EffetDirect();
}

void TEffets::EffetLignesCroisees()
{
    const bool impair = H() % 2 != 0;
    const int bascule = PasDeBascule(H());
    int k = 0;
    int r = 0;
    do {
        Ligne(r);
        Ligne(H() - 1 - r);
        Rythme(++k);
        if (impair && r == bascule)
            --r;
        r += 2;
    } while (r <= H());
}

void TEffets::EffetColonnesVersMilieu()
{
    // Exprès différent de l'effet 14 : borne sans le plus un, rythme sur la colonne.
    for (int c = 0; c <= W() / 2; ++c) {
        Colonne(c);
        Colonne(W() - 1 - c);
        Rythme(c);
    }
}

void TEffets::EffetColonnesDepuisMilieu()
{
    const int milieu = W() / 2;
    int k = 0;
    for (int i = 0; i <= milieu; ++i) {
        Colonne(milieu - i);
        Colonne(milieu + i);
        Rythme(++k);
    }
    EffetDirect();
}

void TEffets::EffetColonnesCroisees()
{
    const bool impair = W() % 2 != 0;
    const int bascule = PasDeBascule(W());
    int k = 0;
    int c = 0;
    do {
        Colonne(c);
        Colonne(W() - 1 - c);
        Rythme(++k);
        if (impair && c == bascule)
            --c;
        c += 2;
    } while (c < W() + 2);
}

void TEffets::EffetCadreFermant()
{
    // Le plus petit côté borne le cadre : ses deux bandes s'y rejoignent d'abord.
    const int n = qMin(W(), H()) / 2 + 1;
    for (int i = 0; i <= n; ++i) {
        Ligne(i);
        Ligne(H() - 1 - i);
        Colonne(i);
        Colonne(W() - 1 - i);
        Rythme(i);
    }
}

void TEffets::EffetBoiteOuvrante()
{
    TRect boite{W() / 2, H() / 2, W() / 2 + 1, H() / 2 + 1};
    int k = 0;
    do {
        DevoileBoite(boite);
        if (boite.Gauche > 0)
            --boite.Gauche;
        if (boite.Droite < W())
            ++boite.Droite;
        if (boite.Haut > 0)
            --boite.Haut;
        if (boite.Bas < H())
            ++boite.Bas;
        Rythme(++k);
    } while (boite.Gauche != 0 || boite.Haut != 0);
    // La dernière boîte manque encore la colonne de gauche ou la ligne du haut.
    DevoileBoite({0, 0, W(), H()});
    Rafraichit();
}

void TEffets::EffetGrille()
{
    PasseDescendante(0);
    PasseDroiteNumerotee(0, 0);
    PasseDescendante(1);
}
