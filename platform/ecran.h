#pragma once

#include <QRect>
#include <QSize>
#include <optional>

class QScreen;
class QWidget;

namespace Plateforme {

// L'écran du diaporama et de ses boîtes : celui qu'a choisi --screen, sinon l'écran
// principal (et lui encore tant que le choisi a disparu ; revenu sous son nom, il l'est de
// nouveau).
QScreen *EcranDuDiaporama();
// Le numéro de 1 dans l'ordre où Qt donne les écrans ; faux s'il n'y en a pas autant.
bool ChoisitEcran(int numero);

// L'écran du diaporama en pixels du bureau (logiques) : son origine, telle que Qt place les
// fenêtres, et la plus grande taille dont chaque fenêtre tient entière en pixels de
// l'écran. Imposable pour les essais et les outils.
QRect Ecran();
void FixeEcran(std::optional<QRect> ecran);

// La taille seule de ce rectangle ; l'imposer met l'origine en 0, 0.
QSize TailleEcran();
void FixeTailleEcran(std::optional<QSize> taille);

// Le rectangle logique d'un écran de ces pixels réels à ce facteur d'échelle. Qt garde
// l'origine de l'écran en pixels réels et arrondit au plus près position et taille :
// une taille arrondie vers le haut déborderait d'un pixel.
QRect EcranLogique(const QRect &reel, double facteur);

// Place la fenêtre au centre de l'écran.
void CentreSurEcran(QWidget &fenetre);

} // namespace Plateforme
