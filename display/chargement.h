#pragma once

#include "display/photos.h"

#include <QByteArray>
#include <QImage>

// Lit l'image nommée par ce chemin (octets du système de fichiers). Le format suit
// l'extension ; sans le mode photo, seul le bitmap (Windows et OS/2) est connu. Lève
// Plateforme::Erreur « Impossible de lire l'image … » pour tout fichier illisible,
// incomplet ou suspect. Avec l'ajustement, l'image est réduite à l'écran.
QImage LitImage(const QByteArray &chemin, const TModePhoto &mode = {});
