#pragma once

#include <QImage>

// Un paysage d'exemple (ciel, soleil, collines, légende) ; le numéro varie les
// teintes et le relief. Pour les dossiers d'exemple, la galerie des effets, les mesures.
QImage Paysage(int numero, QSize taille);
