#pragma once

#include "bitmap/lecteur.h"

#include <QRgb>
#include <array>

namespace Bitmap {

enum class Codage { Brut, Rle8, Rle4, Champs };

// Un canal d'un pixel de 16 ou 32 bits : (pixel >> Decalage) & Masque, puis élargi à 8 bits.
struct Canal
{
    int Decalage = 0;
    quint32 Masque = 0; // au plus 0xFF : un canal plus large ne garde que ses 8 bits hauts
    std::array<quint8, 256> Elargi{};
};

// Ce qu'il faut pour décoder les pixels, une fois l'en-tête lu et jugé.
struct Entete
{
    qint64 Largeur = 0;
    qint64 Hauteur = 0;
    bool HautEnBas = false;
    int Bits = 0;
    Codage Compression = Codage::Brut;
    qint64 DebutDonnees = 0;
    std::array<QRgb, 256> Palette{}; // noir opaque au-delà des entrées du fichier
    std::array<Canal, 3> Canaux{};   // rouge, vert, bleu
    Canal Alpha;                     // masque nul : pas d'alpha ; l'octet haut d'un 32 bits
    bool CanauxOrdinaires = false;   // 32 bits rangés B, V, R, X : une simple copie
};

// Lit les en-têtes, les masques et la palette, puis avance au début des pixels. Faux pour
// tout fichier refusé ; rien n'est décidé d'après l'en-tête avant qu'il ait passé les bornes.
bool LitEntete(Lecteur &lecteur, Entete &e);

} // namespace Bitmap
