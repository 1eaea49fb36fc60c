#pragma once

#include <QSize>
#include <QStringList>

// La ligne de journal d'un pas de dévoilement du rectangle (g, h, d, b).
QString Devoilement(int gauche, int haut, int droite, int bas);

// Déplie une suite écrite en abrégé sur une image w × h : « R3 » la ligne 3, « C-1 » la
// colonne −1, « X1,0,6,4 » un rectangle, « D » l'image entière, « p » un point de rythme,
// « f » un rafraîchissement sans attente.
QStringList Deplie(int w, int h, const QString &abrege);

struct TJeu
{
    QStringList Lignes; // sans la préparation ni le rafraîchissement final
    int Vitesse = 0;    // Vitesse une fois l'effet fini
};

// Joue l'effet sur une photo sans pixels de w × p, montrée sur un écran de w × h.
TJeu Joue(int effet, int w, int h, int p, int vitesse);

// Les colonnes des suites attendues (effet, w, h, p, vitesse, attendu en abrégé), et la
// vérification d'une ligne : l'effet joué donne exactement la suite dépliée.
void AjouteColonnesDeSuite();
void VerifieSuite();

// Les lignes de données de VerifieImageComplete (colonnes effet, photo, ecran) : toutes les
// tailles de 1 × 1 à 12 × 12 sur un grand écran, puis une photo plus haute et une plus large
// que l'écran.
void AjouteTaillesAVerifier(int premierEffet, int dernierEffet, QSize grandEcran);

// Joue l'effet sur une mire : l'affichage doit finir par la montrer en entier.
void VerifieImageComplete(int effet, QSize photo, QSize ecran, int vitesse);
