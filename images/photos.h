#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// Les formats que lisent les lecteurs de Qt. Rien n'est confié au lecteur avant que la
// taille annoncée soit admise et, pour JPEG et GIF, que les données aillent jusqu'au
// bout : leurs lecteurs disent réussir sur un fichier tronqué et comblent le manque.
namespace Photos {

// Le format de Qt pour cette extension (en minuscules), vide si elle n'en nomme aucun.
QByteArray Format(const QByteArray &extension);

// Vrai si une image de cette taille peut se charger (mêmes bornes que le bitmap).
bool TailleAdmise(QSize taille);

// Vrai si les octets vont jusqu'au bout de la (première) image : jusqu'au marqueur de
// fin pour JPEG, jusqu'à la fin des données de la première image pour GIF. Les autres
// formats ont des lecteurs qui échouent d'eux-mêmes.
bool Complete(const QByteArray &octets, const QByteArray &format);

// L'image (la première d'une animation), orientée d'après ses métadonnées. Un cadre non
// vide permet au décodeur JPEG de la réduire déjà, sans descendre sous la taille qui y
// tient ; la réduction exacte reste à faire. Image nulle si les octets ne la donnent pas
// entière.
QImage Lit(const QByteArray &octets, const QByteArray &format, QSize cadre = {});

// L'image posée sur un fond uni : ce qui est transparent en prend la couleur.
QImage SurFond(const QImage &image, const QColor &fond);

} // namespace Photos
