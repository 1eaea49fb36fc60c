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
    int c = 0;
    do {
        Colonne(c);
        Rythme(c);
        c += 2;
    } while (c < W());
    // Rythme sur la colonne plus un : les deux passes rythment sur des nombres pairs.
    c = 1;
    do {
        Colonne(c);
        Rythme(c + 1);
        c += 2;
    } while (c < W());
}

void TLibGr::EffetEntrelaceDroiteGauche()
{
    int n = 0;
    int c = W() - 1;
    do {
        Colonne(c);
        Rythme(++n);
        c -= 2;
    } while (c >= 0);
    n = 0;
    c = W() - 2;
    do {
        Colonne(c);
        Rythme(++n);
        c -= 2;
    } while (c >= 0);
}

void TLibGr::EffetEntrelaceGaucheDroiteGauche()
{
    int n = 0;
    int c = 0;
    do {
        Colonne(c);
        Rythme(++n);
        c += 2;
    } while (c < W());
    n = 0;
    c = DebutImpair(W());
    do {
        Colonne(c);
        Rythme(++n);
        c -= 2;
    } while (c >= 0);
}

void TLibGr::EffetEntrelaceDroiteGaucheDroite()
{
    int n = 0;
    int c = DebutImpair(W());
    do {
        Colonne(c);
        Rythme(++n);
        c -= 2;
    } while (c >= 0);
    n = 0;
    c = 0;
    do {
        Colonne(c);
        Rythme(++n);
        c += 2;
    } while (c < W());
}
