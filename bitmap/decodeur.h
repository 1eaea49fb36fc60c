#pragma once

#include <QIODevice>
#include <QImage>

namespace Bitmap {

// Décode un bitmap Windows ou OS/2 lu d'un trait depuis la source, en
// QImage::Format_RGB32 opaque dont chaque pixel est écrit ; une image nulle s'il est refusé
// (en-tête inconnu ou suspect, image trop grande, données qui manquent).
QImage Decode(QIODevice &source);

// Une image de QImage::Format_RGB32 aux pixels non écrits, nulle si la mémoire manque ; les
// grandes sont logées en pages de 2 Mio.
QImage ImageVierge(int largeur, int hauteur);

} // namespace Bitmap
