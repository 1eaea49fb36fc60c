#pragma once

#include "images/exif/zone.h"

#include <optional>

// La date de prise de vue, lue dans les seules métadonnées, sans rien décoder : le lecteur de
// dates de chaque format (la ligne de la table le nomme) trouve ses blocs EXIF et les donne
// ici. Sans danger hors du fil de l'interface.
namespace Exif {

class TDates
{
public:
    // Un bloc EXIF (un en-tête TIFF et ses répertoires, précédé ou non de « Exif\0\0 », comme
    // dans un JPEG) : DateTimeOriginal, avec OffsetTimeOriginal s'il y est.
    void Exif(const TZone &bloc);

    // Vrai quand rien de mieux ne peut venir : le lecteur du format s'arrête là.
    bool Complete() const { return instant.has_value(); }
    // En secondes depuis 1970 (UTC) ; sans décalage, l'heure est celle du lieu.
    std::optional<qint64> Instant() const { return instant; }

private:
    std::optional<qint64> instant;
};

} // namespace Exif
