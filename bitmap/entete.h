#pragma once

#include "bitmap/octets.h"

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

// Ce que dit de ses couleurs l'en-tête d'un bitmap de version 4 ou 5, tel quel (tout nul
// pour les autres). Le profil enfoui n'est pas lu : seulement où il est.
struct EspaceCouleurs
{
    quint32 TailleInfo = 0; // 108 (version 4) ou 124 (version 5) ; 0 : l'en-tête n'en dit rien
    quint32 Type = 0; // 0 : calibré ; « MBED » : profil enfoui ; d'autres nomment un espace
    std::array<quint32, 9> Primaires{}; // rouge, vert, bleu en CIEXYZ, nombres de 2.30 bits
    std::array<quint32, 3> Gammas{};    // un par canal, 16.16 bits
    quint32 DebutProfil = 0;            // depuis le début de l'en-tête d'information
    quint32 TailleProfil = 0;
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
    EspaceCouleurs Espace;
};

// Lit les en-têtes, les masques et la palette, puis avance au début des pixels. Faux pour
// tout fichier refusé ; rien n'est décidé d'après l'en-tête avant qu'il ait passé les bornes.
bool LitEntete(TOctets &octets, Entete &e);

} // namespace Bitmap
