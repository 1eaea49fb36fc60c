#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// La date de prise de vue d'une photo, lue dans ses seules métadonnées EXIF, sans rien
// décoder : JPEG (APP1), PNG (eXIf), WebP (EXIF), TIFF (ses IFD), HEIF (l'élément Exif).
// Rien n'y est cru : chaque position et chaque longueur lues sont bornées par le fichier.
// Sans danger hors du fil de l'interface.

// Dans un bloc TIFF (« II*\0 » ou « MM\0* ») : DateTimeOriginal, avec OffsetTimeOriginal
// s'il y est, en secondes depuis 1970 (UTC) ; sans décalage, l'heure est celle du lieu.
std::optional<qint64> DateDuBlocExif(QByteArrayView tiff);

// Dans le fichier, quel que soit son format ; rien quand il n'en dit pas.
std::optional<qint64> DatePrise(const QByteArray &chemin);

// La date de prise de vue, ou à défaut l'heure de la dernière modification du fichier
// (0 pour un fichier disparu).
qint64 DatePriseOuFichier(const QByteArray &chemin);
