#pragma once

#include <QSize>
#include <optional>

class QWidget;

namespace Plateforme {

// Taille de l'écran principal en pixels ; imposable pour les essais et les outils.
QSize TailleEcran();
void FixeTailleEcran(std::optional<QSize> taille);

// Place la fenêtre au centre de l'écran.
void CentreSurEcran(QWidget &fenetre);

} // namespace Plateforme
