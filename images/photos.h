#pragma once

#include <QByteArray>
#include <QColor>
#include <QIODevice>
#include <QImage>
#include <QPoint>
#include <QSize>

// Ce que partagent les lecteurs du mode photo : les bornes, le lecteur de Qt, la toile et
// le fond. Rien n'est confié à un lecteur avant que la taille annoncée soit admise.
namespace Photos {

// Vrai si une image de cette taille peut se charger (mêmes bornes que le bitmap).
bool TailleAdmise(QSize taille);

// Vrai si les octets vont jusqu'au bout de la (première) image : jusqu'au marqueur de
// fin pour JPEG, jusqu'à la fin des données de la première image pour GIF. Les autres
// formats ont des lecteurs qui échouent d'eux-mêmes.
bool Complete(const QByteArray &octets, const QByteArray &format);

// L'image (la première d'une animation) que le lecteur de Qt de ce format tire de la source,
// orientée d'après ses métadonnées. Un cadre non vide permet au décodeur JPEG de la réduire
// déjà (1/2, 1/4, 1/8), sans descendre sous la taille qui y tient ; la réduction exacte
// reste à faire. Image nulle si la source ne la donne pas entière.
QImage LitParQt(QIODevice &source, const QByteArray &format, QSize cadre = {});

// L'image posée à sa place sur une toile transparente de cette taille (ce qui déborde est
// coupé) ; telle quelle si elle la couvre déjà. Nulle si la toile dépasse les bornes.
QImage SurToile(QImage image, QSize toile, QPoint place);

// L'image posée sur un fond uni : ce qui est transparent en prend la couleur. Le résultat
// est en QImage::Format_RGB32, sans autre copie quand l'image est déjà de 32 bits.
QImage SurFond(QImage image, const QColor &fond);

} // namespace Photos
