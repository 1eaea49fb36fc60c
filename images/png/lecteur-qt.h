#pragma once

#include "images/commun/format.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>

namespace Photos {

// L'image (la première d'une animation) que le lecteur de Qt de ce format tire de la source,
// orientée d'après ses métadonnées. Image nulle si la source ne la donne pas entière.
QImage LitParQt(QIODevice &source, const QByteArray &format, const TDemande &demande);

} // namespace Photos
