#pragma once

#include "images/exif/date.h"

#include <QByteArray>
#include <QDateTime>
#include <optional>

// La date de prise de vue d'une photo, lue dans ses seules métadonnées, sans rien décoder,
// par le lecteur de dates que nomme la ligne de son format (Photos::TFormat::Dates) : JPEG
// (APP1), PNG (eXIf, iTXt), WebP (EXIF, XMP), TIFF (ses IFD), HEIF (les éléments Exif et XMP).
// Rien n'y est cru : chaque position et chaque longueur lues sont bornées par le fichier. Sans
// danger hors du fil de l'interface.

// La meilleure que porte le fichier : DateTimeOriginal, DateTimeDigitized (chacune avec son
// décalage s'il y est), puis photoshop:DateCreated ou xmp:CreateDate de son XMP. Rien quand il
// n'en dit pas.
std::optional<Exif::TDatePrise> DateDePrise(const QByteArray &chemin);

// Son instant, en secondes depuis 1970 (UTC) ; sans décalage, l'heure est celle du lieu.
std::optional<qint64> DatePrise(const QByteArray &chemin);

// L'instant de la prise de vue, ou à défaut celui de la dernière modification du fichier
// (0 pour un fichier disparu) : ce que range --order date.
qint64 DatePriseOuFichier(const QByteArray &chemin);

// Ce que dit la légende : l'heure écrite de la prise de vue, celle du lieu, sans fuseau ; à
// défaut, celle de la dernière modification du fichier, à l'heure locale ; nulle pour un
// fichier disparu.
QDateTime DateDeLegende(const QByteArray &chemin);
