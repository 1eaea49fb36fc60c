#pragma once

#include "images/commun/echeance.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>

// Les plans Y'CbCr d'un codec (dav1d, libde265) convertis et réduits en une seule passe, en
// bandes sur les fils, sans passer par une image de libheif : ni la copie des plans, ni
// l'image RVBA entière, ni la réduction après coup (plans.cpp).
namespace Photos {

// Ce que disent d'une image les codes de H.273 : un profil nclx, ou l'en-tête du flux.
struct TCicp
{
    int Primaires = 2, Transfert = 2, Matrice = 2; // 2 : non dit
    bool Pleine = true; // tous les codes ; sinon de 16 à 235 (en 8 bits) pour Y'
};

// Les plans tels que le codec les rend ; au-delà de 8 bits, deux octets par code.
struct TPlans
{
    int Largeur = 0, Hauteur = 0;
    int Bits = 8;
    int DecalageX = 0, DecalageY = 0; // la chrominance sous-échantillonnée : 1, de moitié
    bool Gris = false;
    const uint8_t *Plan[3] = {};
    ptrdiff_t Pas[3] = {};
};

// Vrai si la matrice de ce cicp est de celles que DepuisPlans connaît.
bool MatriceConnue(const TCicp &cicp);

// Les plans en pixels de Qt (RGB32), à cette taille (au plus la leur) par la moyenne des
// surfaces ; un signal PQ ou HLG ramené à sRGB. Nulle si l'échéance passe en route, ou sans
// la mémoire.
QImage DepuisPlans(const TPlans &plans, const TCicp &cicp, QSize taille,
                   const TEcheance *echeance = nullptr);

// Ce qu'attend, le temps d'un décodage sur son fil, la lecture d'une image d'un seul tenant :
// les plans du codec, pris dès qu'il les rend. Le greffon rend alors à libheif une coquille
// (des plans alloués, jamais écrits) à la place de leur copie.
class TPrise
{
public:
    // stockee : la taille des plans attendus ; taille : celle de l'image voulue, avant toute
    // rotation ; conteneur : le profil nclx du fichier, qui l'emporte sur celui du flux.
    TPrise(QSize stockee, QSize taille, std::optional<TCicp> conteneur, const TEcheance &echeance);
    ~TPrise();
    TPrise(const TPrise &) = delete;
    TPrise &operator=(const TPrise &) = delete;

    // Pour un greffon, sur le fil qui décode : faux s'il n'y a pas de prise ici, ou si ces
    // plans ne s'y convertissent pas (le greffon les copie alors).
    static bool Prend(const TPlans &plans, const TCicp &duFlux);
    // Ce qu'un flux HEVC qui cachait ses fautes a fait prendre ne vaut rien.
    static void Oublie();

    // Vrai si un greffon a pris ses plans ; l'image, nulle si l'échéance a passé en route.
    bool Prise() const { return prise; }
    QImage Image() const { return image; }
    TCicp Cicp() const { return cicp; }

private:
    QSize stockee, taille;
    std::optional<TCicp> conteneur;
    const TEcheance &echeance;
    QImage image;
    TCicp cicp;
    bool prise = false;
    TPrise *precedente;
};

} // namespace Photos
