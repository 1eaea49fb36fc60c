#pragma once

#include <QByteArray>
#include <optional>

// La date de prise de vue d'une photo, lue dans ses seules métadonnées EXIF, sans rien
// décoder, par le lecteur de dates que nomme la ligne de son format (Photos::TFormat::Dates) :
// JPEG (APP1), PNG (eXIf), WebP (EXIF), TIFF (ses IFD), HEIF (l'élément Exif). Rien n'y est
// cru : chaque position et chaque longueur lues sont bornées par le fichier. Sans danger hors
// du fil de l'interface.

// DateTimeOriginal, avec OffsetTimeOriginal s'il y est, en secondes depuis 1970 (UTC) ; sans
// décalage, l'heure est celle du lieu. Rien quand le fichier n'en dit pas.
std::optional<qint64> DatePrise(const QByteArray &chemin);

// La date de prise de vue, ou à défaut l'heure de la dernière modification du fichier
// (0 pour un fichier disparu).
qint64 DatePriseOuFichier(const QByteArray &chemin);
