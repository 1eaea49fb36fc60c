#pragma once

#include "images/exif/zone.h"

#include <QDateTime>
#include <optional>

// La date de prise de vue, lue dans les seules métadonnées, sans rien décoder : le lecteur de
// dates de chaque format (la ligne de la table le nomme) trouve ses blocs EXIF et ses paquets
// XMP et les donne ici, où la meilleure date l'emporte. Sans danger hors du fil de l'interface.
namespace Exif {

// Une date de prise de vue, de deux façons.
struct TDatePrise
{
    // L'instant, en secondes depuis 1970 (UTC) : ce qui range. Une date écrite sans son
    // décalage sur le temps universel est prise à l'heure locale.
    qint64 Instant = 0;
    // L'heure écrite, celle du lieu de la prise, sans fuseau (rangée en Qt::UTC pour que rien
    // ne la convertisse) : ce que montre la légende.
    QDateTime Ecrite;
};

class TDates
{
public:
    // Un bloc EXIF (un en-tête TIFF et ses répertoires, précédé ou non de « Exif\0\0 », comme
    // dans un JPEG) : DateTimeOriginal, puis DateTimeDigitized, chacune avec son décalage
    // (OffsetTimeOriginal, OffsetTimeDigitized) s'il y est ; et le paquet XMP que son premier
    // répertoire porte (un TIFF).
    void Exif(const TZone &bloc);
    // Un paquet XMP : photoshop:DateCreated, puis xmp:CreateDate. Lu seulement s'il le faut,
    // à la fin : la zone doit durer jusque-là.
    void Xmp(const TZone &paquet);

    // Vrai quand rien de mieux ne peut venir (DateTimeOriginal) : le lecteur s'arrête là.
    bool Complete() const { return rang == 0; }
    // La meilleure : DateTimeOriginal, DateTimeDigitized, photoshop:DateCreated,
    // xmp:CreateDate ; rien sans aucune.
    std::optional<TDatePrise> Meilleure();

private:
    void Propose(int rangPropose, std::optional<TDatePrise> date);

    int rang = Aucun;
    TDatePrise date;
    std::optional<TZone> xmp;
    static constexpr int Aucun = 4;
};

} // namespace Exif
