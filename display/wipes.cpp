// Effets 2 à 13 : balayages par lignes et par colonnes, droits et entrelacés.
#include "effets.h"

// Bornée par la hauteur de la photo, pas par H : une photo plus haute que l'écran
// allonge la passe de lignes invisibles, comptées quand même.
void TEffets::PasseDescendante(int r0)
{
    int n = 0;
    int r = r0;
    do {
        Ligne(r);
        Rythme(++n);
        r += 2;
    } while (r < P());
}

void TEffets::PasseMontante(int r0)
{
    int n = 0;
    int r = r0;
    do {
        Ligne(r);
        Rythme(++n);
        r -= 2;
    } while (r >= 0);
}

// Les passes de colonnes, une colonne sur deux, bornées par W ; la première colonne est
// toujours faite. Les deux premières rythment sur un compteur de pas propre à la passe.
void TEffets::PasseDroite(int c0)
{
    int n = 0;
    int c = c0;
    do {
        Colonne(c);
        Rythme(++n);
        c += 2;
    } while (c < W());
}

void TEffets::PasseGauche(int c0)
{
    int n = 0;
    int c = c0;
    do {
        Colonne(c);
        Rythme(++n);
        c -= 2;
    } while (c >= 0);
}

// Celle-ci rythme sur le numéro de la colonne, plus un décalage.
void TEffets::PasseDroiteNumerotee(int c0, int decalage)
{
    int c = c0;
    do {
        Colonne(c);
        Rythme(c + decalage);
        c += 2;
    } while (c < W());
}

void TEffets::EffetHautBas()
{
    // Jusqu'à H compris : le dernier pas, sous l'image, ne dévoile rien.
    for (int r = 0; r <= H(); ++r) {
        Ligne(r);
        Rythme(r);
    }
}

void TEffets::EffetBasHaut()
{
    for (int r = H(); r >= 0; --r) {
        Ligne(r);
        Rythme(r);
    }
}

void TEffets::EffetEntrelaceHautBas()
{
    PasseDescendante(0);
    PasseDescendante(1);
}

void TEffets::EffetEntrelaceBasHaut()
{
    PasseMontante(H() - 1);
    PasseMontante(H() - 2);
}

void TEffets::EffetEntrelaceHautBasHaut()
{
    PasseDescendante(0);
    PasseMontante(DebutImpair(H()));
}

void TEffets::EffetEntrelaceBasHautBas()
{
    PasseMontante(DebutImpair(H()));
    PasseDescendante(0);
}

void TEffets::EffetGaucheDroite()
{
    for (int c = 0; c < W(); ++c) {
        Colonne(c);
        Rythme(c);
    }
}

void TEffets::EffetDroiteGauche()
{
    for (int c = W() - 1; c >= 0; --c) {
        Colonne(c);
        Rythme(c);
    }
}

void TEffets::EffetEntrelaceGaucheDroite()
{
    PasseDroiteNumerotee(0, 0);
    // Rythme sur la colonne plus un : les deux passes rythment sur des nombres pairs.
    PasseDroiteNumerotee(1, 1);
}

void TEffets::EffetEntrelaceDroiteGauche()
{
    PasseGauche(W() - 1);
    PasseGauche(W() - 2);
}

void TEffets::EffetEntrelaceGaucheDroiteGauche()
{
    PasseDroite(0);
    PasseGauche(DebutImpair(W()));
}

void TEffets::EffetEntrelaceDroiteGaucheDroite()
{
    PasseGauche(DebutImpair(W()));
    PasseDroite(0);
}
