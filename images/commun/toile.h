#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

// Ce qui pose une image décodée là où elle se montre : sa toile, son fond, son orientation.
namespace Photos {

// Vrai si une image de cette taille, à cette place, et sa toile, quand elle ne la couvre pas,
// tiennent ensemble dans ce qu'une lecture peut tenir pour ce cadre.
bool ToileAdmise(QSize image, QSize toile, QPoint place, QSize cadre);

// L'image posée à sa place sur une toile transparente de cette taille (ce qui déborde est
// coupé) ; telle quelle si elle la couvre déjà. Nulle si la toile dépasse les bornes.
QImage SurToile(QImage image, QSize toile, QPoint place);

// L'image posée sur un fond uni : ce qui est transparent en prend la couleur. Le résultat
// est en QImage::Format_RGB32, sans autre copie quand l'image est déjà de 32 bits.
QImage SurFond(QImage image, const QColor &fond);

// L'image tournée et retournée comme le dit l'étiquette d'orientation d'EXIF (1 à 8).
QImage Oriente(QImage image, int orientation);

} // namespace Photos
