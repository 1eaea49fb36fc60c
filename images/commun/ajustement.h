#pragma once

#include <QImage>
#include <QSize>

// L'ajustement à l'écran (--fit) : une image plus grande que le cadre dans un sens au
// moins est réduite, proportions gardées ; une image qui y tient n'est jamais touchée.
namespace Ajustement {

// La plus grande taille aux proportions de l'image qui tient dans le cadre, au moins
// 1 pixel de côté ; la taille de l'image elle-même si elle y tient déjà.
QSize TailleAjustee(QSize image, QSize cadre);

// L'image réduite à la taille qui tient dans le cadre ; rendue telle quelle si elle y tient.
QImage Ajuste(QImage image, QSize cadre);

// L'image réduite à cette taille (au plus la sienne) par moyenne des surfaces (pas de
// crénelage sur une photographie), en une seule passe.
QImage Reduit(QImage image, QSize taille);

} // namespace Ajustement
