#pragma once

#include "images/commun/refus.h"

#include <QSize>
#include <QtGlobal>

// Les bornes d'une lecture, les mêmes pour tous les formats : rien n'est confié à un lecteur
// avant que la taille annoncée soit admise.
namespace Photos {

// Un profil de couleurs plus long n'est pas lu (les pixels restent tels quels) : bien plus que
// tout profil de matrices d'appareil photo ou d'écran.
constexpr qint64 ProfilMax = 4 * 1024 * 1024;

// Vrai si une image de cette taille peut se charger (mêmes bornes que le bitmap) ; sinon, la
// borne dépassée est retenue comme raison du refus.
bool TailleAdmise(QSize taille);

// Ce qu'une lecture peut tenir à la fois : l'image décodée à pleine taille (tant d'octets par
// pixel, ou ce que son décodeur en tient s'il lui en faut davantage : les coefficients d'un
// JPEG progressif), l'image montrée (32 bits, à cette taille) et 64 Mio. Au-delà, la photo
// est refusée.
qint64 TravailPermis(QSize stockee, int octetsParPixel, QSize montree, qint64 tenuParDecodeur = 0);

// Les octets d'une image de cette taille, à tant d'octets par pixel.
qint64 OctetsDe(QSize taille, int octetsParPixel);

} // namespace Photos
