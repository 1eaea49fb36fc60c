#pragma once

#include <QIODevice>
#include <QImage>

namespace Bitmap {

// Décode un bitmap Windows ou OS/2 lu d'un trait depuis la source, en
// QImage::Format_RGB32 opaque dont chaque pixel est écrit ; une image nulle s'il est refusé
// (en-tête inconnu ou suspect, image trop grande, données qui manquent).
QImage Decode(QIODevice &source);

} // namespace Bitmap
