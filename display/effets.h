#pragma once

#include "display/toile.h"

#include <iterator>
#include <span>

// Les effets de transition : chacun dévoile la photo sur la toile, par pas de dévoilement et
// points de rythme, jusqu'à la montrer entière.
class TEffets : public TToile
{
public:
    void EffetDirect();
    // Balayages par lignes et colonnes
    void EffetHautBas();
    void EffetBasHaut();
    void EffetEntrelaceHautBas();
    void EffetEntrelaceBasHaut();
    void EffetEntrelaceHautBasHaut();
    void EffetEntrelaceBasHautBas();
    void EffetGaucheDroite();
    void EffetDroiteGauche();
    void EffetEntrelaceGaucheDroite();
    void EffetEntrelaceDroiteGauche();
    void EffetEntrelaceGaucheDroiteGauche();
    void EffetEntrelaceDroiteGaucheDroite();
    // Balayages convergents et divergents
    void EffetLignesVersMilieu();
    void EffetLignesDepuisMilieu();
    void EffetLignesCroisees();
    void EffetColonnesVersMilieu();
    void EffetColonnesDepuisMilieu();
    void EffetColonnesCroisees();
    void EffetCadreFermant();
    void EffetBoiteOuvrante();
    void EffetGrille();
    // Effets dispersés
    void EffetLignesAleatoires();
    void EffetColonnesAleatoires();
    void EffetQuadrillageAleatoire();
    void EffetPavesAleatoires();
    // Fondu enchaîné
    void EffetFondu();

private:
    void PasseDescendante(int r0);
    void PasseMontante(int r0);
    void PasseDroite(int c0);
    void PasseGauche(int c0);
    void PasseDroiteNumerotee(int c0, int decalage);
    static int DebutImpair(int n) { return n % 2 == 0 ? n - 1 : n - 2; }

    void AVitesseDix(void (TEffets::*fermeture)());
};

// Un effet est une ligne de cette table : le numéro que tire le pilote, son nom, ce qu'il joue.
struct TEffet
{
    int Numero;
    const char *Nom;
    void (TEffets::*Joue)();
    // L'effet part de l'image montrée avant lui, que la préparation garde au lieu de
    // l'effacer.
    bool SurLImageDAvant = false;
};

inline constexpr TEffet Effets[] = {
    {1, "EffetDirect", &TEffets::EffetDirect},
    {2, "EffetHautBas", &TEffets::EffetHautBas},
    {3, "EffetBasHaut", &TEffets::EffetBasHaut},
    {4, "EffetEntrelaceHautBas", &TEffets::EffetEntrelaceHautBas},
    {5, "EffetEntrelaceBasHaut", &TEffets::EffetEntrelaceBasHaut},
    {6, "EffetEntrelaceHautBasHaut", &TEffets::EffetEntrelaceHautBasHaut},
    {7, "EffetEntrelaceBasHautBas", &TEffets::EffetEntrelaceBasHautBas},
    {8, "EffetGaucheDroite", &TEffets::EffetGaucheDroite},
    {9, "EffetDroiteGauche", &TEffets::EffetDroiteGauche},
    {10, "EffetEntrelaceGaucheDroite", &TEffets::EffetEntrelaceGaucheDroite},
    {11, "EffetEntrelaceDroiteGauche", &TEffets::EffetEntrelaceDroiteGauche},
    {12, "EffetEntrelaceGaucheDroiteGauche", &TEffets::EffetEntrelaceGaucheDroiteGauche},
    {13, "EffetEntrelaceDroiteGaucheDroite", &TEffets::EffetEntrelaceDroiteGaucheDroite},
    {14, "EffetLignesVersMilieu", &TEffets::EffetLignesVersMilieu},
    {15, "EffetLignesDepuisMilieu", &TEffets::EffetLignesDepuisMilieu},
    {16, "EffetLignesCroisees", &TEffets::EffetLignesCroisees},
    {17, "EffetColonnesVersMilieu", &TEffets::EffetColonnesVersMilieu},
    {18, "EffetColonnesDepuisMilieu", &TEffets::EffetColonnesDepuisMilieu},
    {19, "EffetColonnesCroisees", &TEffets::EffetColonnesCroisees},
    {20, "EffetCadreFermant", &TEffets::EffetCadreFermant},
    {21, "EffetBoiteOuvrante", &TEffets::EffetBoiteOuvrante},
    {22, "EffetGrille", &TEffets::EffetGrille},
    {23, "EffetLignesAleatoires", &TEffets::EffetLignesAleatoires},
    {24, "EffetColonnesAleatoires", &TEffets::EffetColonnesAleatoires},
    {25, "EffetQuadrillageAleatoire", &TEffets::EffetQuadrillageAleatoire},
    {26, "EffetPavesAleatoires", &TEffets::EffetPavesAleatoires},
    {27, "EffetFondu", &TEffets::EffetFondu, true},
};

// Le nombre d'effets de la table : --effects en nomme parmi eux, les outils les parcourent.
inline constexpr int NombreEffets = static_cast<int>(std::size(Effets));
// Sans --effects, le tirage se fait parmi les 26 premiers, ceux d'origine, et l'aide le dit :
// un effet ajouté à la table ne change aucun tirage.
inline constexpr int NombreEffetsTires = 26;
// Le fondu dure une seconde, sauf --fade ; sa part de la photo va de 0 à PartsDuFondu.
inline constexpr int DureeFonduParDefaut = 1000; // ms
inline constexpr int PartsDuFondu = 256;

// Les numéros vont de 1 à NombreEffets, dans l'ordre : le tirage en dépend. Le numéro n'a
// que ses 8 bits bas pour choisir (JoueEffet).
constexpr bool NumerosALaSuite()
{
    for (int i = 0; i < NombreEffets; ++i)
        if (Effets[i].Numero != i + 1)
            return false;
    return NombreEffets <= 255;
}
static_assert(NumerosALaSuite(), "la table des effets doit aller de 1 à NombreEffets");
static_assert(NombreEffetsTires <= NombreEffets);

// La ligne de l'effet n, ou nulle hors de la table.
constexpr const TEffet *EffetNumero(int n)
{
    return n >= 1 && n <= NombreEffets ? &Effets[n - 1] : nullptr;
}

// Le numéro de l'effet d'une image : tiré parmi ceux que nomme --effects, ou, sans liste,
// parmi les NombreEffetsTires d'origine, comme à l'origine.
int TireEffet(std::span<const int> permis);
