// Effets 2 à 13 : balayages par lignes et par colonnes, droits et entrelacés.
#include "window.h"

// Bornée par la hauteur de la photo, pas par H : une photo plus haute que l'écran
// allonge la passe de lignes invisibles, comptées quand même.
void TLibGr::PasseDescendante(int r0)
{
    int n = 0;
    int r = r0;
    do {
        Ligne(r);
        Rythme(++n);
        r += 2;
    } while (r < P());
}

void TLibGr::PasseMontante(int r0)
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
void TLibGr::PasseDroite(int c0)
{
    int n = 0;
    int c = c0;
    do {
        Colonne(c);
        Rythme(++n);
        c += 2;
    } while (c < W());
}

void TLibGr::PasseGauche(int c0)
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
void TLibGr::PasseDroiteNumerotee(int c0, int decalage)
{
    int c = c0;
    do {
        Colonne(c);
        Rythme(c + decalage);
        c += 2;
    } while (c < W());
}

void TLibGr::EffetHautBas()
{
    // Jusqu'à H compris : le dernier pas, sous l'image, ne dévoile rien.
    for (int r = 0; r <= H(); ++r) {
        Ligne(r);
        Rythme(r);
    }
}

void TLibGr::EffetBasHaut()
{
    for (int r = H(); r >= 0; --r) {
        Ligne(r);
        Rythme(r);
    }
}

void TLibGr::EffetEntrelaceHautBas()
{
    PasseDescendante(0);
    PasseDescendante(1);
}

void TLibGr::EffetEntrelaceBasHaut()
{
    PasseMontante(H() - 1);
    PasseMontante(H() - 2);
}

void TLibGr::EffetEntrelaceHautBasHaut()
{
    PasseDescendante(0);
    PasseMontante(DebutImpair(H()));
}

void TLibGr::EffetEntrelaceBasHautBas()
{
    PasseMontante(DebutImpair(H()));
    PasseDescendante(0);
}

void TLibGr::EffetGaucheDroite()
{
    for (int c = 0; c < W(); ++c) {
        Colonne(c);
        Rythme(c);
    }
}

void TLibGr::EffetDroiteGauche()
{
    for (int c = W() - 1; c >= 0; --c) {
        Colonne(c);
        Rythme(c);
    }
}

void TLibGr::EffetEntrelaceGaucheDroite()
{
    PasseDroiteNumerotee(0, 0);
    // Rythme sur la colonne plus un : les deux passes rythment sur des nombres pairs.
    PasseDroiteNumerotee(1, 1);
}

void TLibGr::EffetEntrelaceDroiteGauche()
{
    PasseGauche(W() - 1);
    PasseGauche(W() - 2);
}

void TLibGr::EffetEntrelaceGaucheDroiteGauche()
{
    PasseDroite(0);
    PasseGauche(DebutImpair(W()));
}

void TLibGr::EffetEntrelaceDroiteGaucheDroite()
{
    PasseGauche(DebutImpair(W()));
    PasseDroite(0);
}
