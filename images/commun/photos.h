#pragma once

#include <QByteArray>
#include <QColor>
#include <QIODevice>
#include <QImage>
#include <QPoint>
#include <QSize>

#include "images/commun/format.h"
#include "images/commun/refus.h"

// Ce que partagent les lecteurs du mode photo : les bornes, le lecteur de Qt, la toile et
// le fond. Rien n'est confié à un lecteur avant que la taille annoncée soit admise.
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

// L'image (la première d'une animation) que le lecteur de Qt de ce format tire de la source,
// orientée d'après ses métadonnées. Image nulle si la source ne la donne pas entière.
QImage LitParQt(QIODevice &source, const QByteArray &format, const TDemande &demande);

// L'image tournée et retournée comme le dit l'étiquette d'orientation d'EXIF (1 à 8).
QImage Oriente(QImage image, int orientation);

// Vrai si une image de cette taille, à cette place, et sa toile, quand elle ne la couvre pas,
// tiennent ensemble dans ce qu'une lecture peut tenir pour ce cadre.
bool ToileAdmise(QSize image, QSize toile, QPoint place, QSize cadre);

// L'image posée à sa place sur une toile transparente de cette taille (ce qui déborde est
// coupé) ; telle quelle si elle la couvre déjà. Nulle si la toile dépasse les bornes.
QImage SurToile(QImage image, QSize toile, QPoint place);

// L'image posée sur un fond uni : ce qui est transparent en prend la couleur. Le résultat
// est en QImage::Format_RGB32, sans autre copie quand l'image est déjà de 32 bits.
QImage SurFond(QImage image, const QColor &fond);

} // namespace Photos
