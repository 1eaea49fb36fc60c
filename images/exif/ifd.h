#pragma once

#include "images/exif/zone.h"

#include <QByteArray>
#include <optional>

// Le lecteur des répertoires (IFD) d'un en-tête TIFF, le seul du programme : celui d'un fichier
// TIFF, jugé avant que libtiff en croie aucune étiquette, et celui des blocs EXIF (d'un JPEG,
// d'un PNG, d'un WebP, d'un HEIF), qui ont la même structure. Classique (42) ou BigTIFF (43).
namespace Exif {

// Les octets d'une valeur de ce type ; 0 pour un type inconnu (libtiff passe l'étiquette).
int TailleDuType(quint16 type);

// L'en-tête au début de la zone : l'ordre des octets, la sorte, le premier répertoire.
class TTiff
{
public:
    explicit TTiff(const TZone &zone);

    bool Valide() const { return valide; }
    bool Grand() const { return grand; } // BigTIFF
    quint64 Premier() const { return premier; }
    const TZone &Zone() const { return zone; }
    // Un entier de n octets (1 à 8), dans l'ordre des octets du fichier.
    quint64 Nombre(const uchar *p, int n) const { return intel ? PetitBout(p, n) : GrosBout(p, n); }

private:
    TZone zone;
    bool valide = false, intel = false, grand = false;
    quint64 premier = 0;
};

// Une entrée d'un répertoire : l'étiquette, le type et le compte de sa valeur, et où elle est.
struct TEtiquette
{
    quint16 Etiquette = 0;
    quint16 Type = 0;
    quint64 Compte = 0;
    quint64 Octets = 0;   // compte × taille du type (au plus 2⁶⁴ - 1) ; 0 pour un type inconnu
    bool EnLigne = false; // la valeur tient dans l'entrée même
    quint64 Position = 0; // de la valeur, dans la zone de l'en-tête
};

// Un répertoire : ses entrées lues d'un coup, toutes celles qu'il annonce et que la zone
// contient, jusqu'à une borne. Ne doit pas durer plus que son en-tête.
class TRepertoire
{
public:
    // Ce que peut tenir le compte d'un répertoire classique.
    static constexpr quint64 EntreesMax = 0xFFFF;

    TRepertoire(const TTiff &tiff, quint64 position, quint64 entreesMax = EntreesMax);

    // Le compte que le répertoire annonce ; 0 s'il ne se lit pas.
    quint64 Annoncees() const { return annoncees; }
    // Les entrées lues : celles qu'il annonce, s'il en est sous la borne et que la zone les a.
    quint64 Lues() const { return lues; }
    bool Complet() const { return lu && lues == annoncees; }
    TEtiquette Entree(quint64 rang) const;

    // La première entrée de cette étiquette.
    std::optional<TEtiquette> Cherche(quint16 etiquette) const;
    // Sa première valeur, de tout type entier (octet, court, long, 64 bits, répertoire) ; rien
    // pour un autre type, une valeur négative ou hors de la zone.
    std::optional<quint64> Entier(quint16 etiquette) const;
    // Son texte (type ASCII) jusqu'au premier octet nul ; vide s'il passe max octets.
    QByteArray Texte(quint16 etiquette, quint64 max) const;
    // Le répertoire que désigne cette étiquette (l'IFD d'EXIF : 0x8769).
    std::optional<TRepertoire> Sous(quint16 etiquette) const;

private:
    const TTiff *tiff;
    bool lu = false;
    quint64 annoncees = 0, lues = 0;
    int taille = 12;   // d'une entrée : 12 octets, 20 en BigTIFF
    quint64 debut = 0; // de la table, dans la zone
    QByteArray table;
};

// L'orientation (étiquette 0x0112 du premier répertoire) d'un bloc EXIF, de 1 à 8, de tout
// type entier ; 1 sans elle, ou hors de ces bornes.
int Orientation(const TZone &bloc);

} // namespace Exif
