#pragma once

#include "images/commun/format.h"

#include <QByteArrayList>
#include <QByteArrayView>
#include <span>
#include <string_view>

// Les lecteurs du mode photo, choisis par les premiers octets du fichier (sa signature),
// jamais par son nom. Un format de plus est un dossier à lui (images/jxl/), qui donne son
// lecteur et sa ligne, et une ligne de plus dans la table (formats.cpp).
namespace Photos {

std::span<const TFormat> Formats();

// Le format de ce fichier, à ses premiers octets (et à ses structures pour une signature
// faible ou partagée), nul si aucun.
const TFormat *FormatDe(const Exif::TZone &fichier);

// Le format de ce nom (« tiff »), nul si aucun : pour les essais et les mesures.
const TFormat *FormatNomme(std::string_view nom);

// Les fins de nom de toutes les photos, dans l'ordre de la table : ce que le parcours
// retient en plus des « .bmp » en mode photo.
QByteArrayList FinsDesPhotos();

} // namespace Photos
