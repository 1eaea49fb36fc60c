/*
 * Reads TIFF directories within a zone, for either byte order and both entry layouts. TTiff
 * decodes the header first, and its Nombre then serves each integer read. TRepertoire loads its
 * table once, cut to what the zone can hold; Entree decodes one entry on demand, and Cherche,
 * Entier, Texte and Sous build on it. A directory keeps a pointer to its TTiff, which must outlive
 * it, including those Sous returns. What can't be read gives an empty directory or no value.
 */
#include "ifd.h"

#include <cstring>

namespace Exif {
namespace {

constexpr quint16 EtiquetteOrientation = 0x0112;

bool Signe(quint16 type)
{
    return type == 6 || type == 8 || type == 9 || type == 17;
}

bool TypeEntier(quint16 type)
{
    switch (type) {
    case 1:  // BYTE
    case 3:  // SHORT
    case 4:  // LONG
    case 6:  // SBYTE
    case 8:  // SSHORT
    case 9:  // SLONG
    case 13: // IFD
    case 16: // LONG8
    case 17: // SLONG8
    case 18: // IFD8
        return true;
    default:
        return false;
    }
}

} // namespace

int TailleDuType(quint16 type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7: // octets, texte, non défini
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
    case 13:
        return 4;
    case 5:
    case 10:
    case 12:
    case 16:
    case 17:
    case 18:
        return 8;
    default:
        // Entree then counts 0 bytes for the value, and Entier refuses the type before reading.
        return 0;
    }
}

TTiff::TTiff(const TZone &zone) : zone(zone)
{
    uchar entete[16];
    if (!zone.Lit(0, entete, 8) ||
        (std::memcmp(entete, "II", 2) != 0 && std::memcmp(entete, "MM", 2) != 0))
        return;
    // Must be set before the first Nombre, which depends on it.
    intel = entete[0] == 'I';
    const quint64 version = Nombre(entete + 2, 2);
    grand = version == 43;
    // Only BigTIFF needs 16 bytes; a classic header is complete with the 8 already read.
    if (version != 42 && !(grand && zone.Lit(0, entete, 16)))
        return;
    premier = grand ? Nombre(entete + 8, 8) : Nombre(entete + 4, 4);
    valide = true;
}

// Classique : compte de 2 octets, entrées de 12, valeur en ligne jusqu'à 4 octets ; BigTIFF :
// 8, 20 et 8.
TRepertoire::TRepertoire(const TTiff &tiff, quint64 position, quint64 entreesMax)
    : tiff(&tiff), taille(tiff.Grand() ? 20 : 12)
{
    const TZone &zone = tiff.Zone();
    const int compte = tiff.Grand() ? 8 : 2;
    uchar n[8];
    if (!tiff.Valide() || !zone.Lit(position, n, quint64(compte)))
        return;
    lu = true;
    annoncees = tiff.Nombre(n, compte);
    debut = position + quint64(compte);
    // qMin keeps the unsigned subtraction from wrapping when debut is past the end. With 100
    // bytes, a table at 10 and entries of 12, 90 / 12 leaves room for 7, however many are
    // announced.
    const quint64 place = (zone.Taille() - qMin(zone.Taille(), debut)) / quint64(taille);
    lues = qMin(qMin(annoncees, entreesMax), place);
    table = zone.Octets(debut, lues * quint64(taille));
    // A failed read leaves the table empty; with lues at 0, searches don't touch it.
    if (quint64(table.size()) != lues * quint64(taille))
        lues = 0;
}

TEtiquette TRepertoire::Entree(quint64 rang) const
{
    // rang must be below Lues(): nothing checks it here.
    const quint64 place = rang * quint64(taille);
    const auto *e = reinterpret_cast<const uchar *>(table.constData()) + place;
    const int mot = tiff->Grand() ? 8 : 4;
    TEtiquette entree;
    entree.Etiquette = quint16(tiff->Nombre(e, 2));
    entree.Type = quint16(tiff->Nombre(e + 2, 2));
    entree.Compte = tiff->Nombre(e + 4, mot);
    const quint64 type = quint64(TailleDuType(entree.Type));
    // Saturates instead of wrapping: 2⁶¹ values of 8 bytes would come to 0 and pass for an inline
    // value. An unknown type is tested first, to avoid dividing by zero.
    entree.Octets = type == 0 || entree.Compte <= ~0ULL / type ? entree.Compte * type : ~0ULL;
    entree.EnLigne = entree.Octets <= quint64(mot);
    // An inline value gets its own place in the zone, at byte 8 of a classic entry or 12 in
    // BigTIFF, so callers read both kinds the same way.
    entree.Position =
        entree.EnLigne ? debut + place + 4 + quint64(mot) : tiff->Nombre(e + 4 + mot, mot);
    return entree;
}

std::optional<TEtiquette> TRepertoire::Cherche(quint16 etiquette) const
{
    // Doesn't rely on the entries being sorted.
    for (quint64 i = 0; i < lues; ++i)
        if (const TEtiquette e = Entree(i); e.Etiquette == etiquette)
            return e;
    return std::nullopt;
}

std::optional<quint64> TRepertoire::Entier(quint16 etiquette) const
{
    const std::optional<TEtiquette> e = Cherche(etiquette);
    uchar v[8];
    if (!e || !TypeEntier(e->Type) || e->Compte < 1)
        return std::nullopt;
    // Reads only the width of the type: a big-endian SHORT sits in the first two bytes of its
    // four-byte field, and reading all four would shift it.
    const int n = TailleDuType(e->Type);
    if (!tiff->Zone().Lit(e->Position, v, quint64(n)))
        return std::nullopt;
    const quint64 valeur = tiff->Nombre(v, n);
    // Tests the sign bit at the type's own width: an SBYTE of 0xFF gives 0xFF >> 7 = 1, hence
    // nothing.
    if (Signe(e->Type) && (valeur >> (8 * n - 1)) != 0)
        return std::nullopt;
    return valeur;
}

QByteArray TRepertoire::Texte(quint16 etiquette, quint64 max) const
{
    const std::optional<TEtiquette> e = Cherche(etiquette);
    // The count is judged before any allocation; in ASCII it is also the size in bytes.
    if (!e || e->Type != 2 || e->Compte > max)
        return {};
    const QByteArray texte = tiff->Zone().Octets(e->Position, e->Compte);
    const qsizetype zero = texte.indexOf('\0');
    return zero < 0 ? texte : texte.left(zero);
}

std::optional<TRepertoire> TRepertoire::Sous(quint16 etiquette) const
{
    const std::optional<quint64> position = Entier(etiquette);
    if (!position)
        return std::nullopt;
    // Follows a single link, so directories that point to each other cause no loop. If the
    // position is bad, the result exists but has no entries.
    return TRepertoire(*tiff, *position);
}

int Orientation(const TZone &bloc)
{
    // Named, not temporary: the directory below points to it. An invalid header ends up as 1.
    const TTiff tiff(bloc);
    // SHORT, comme le veut EXIF ; des appareils l'écrivent en LONG.
    const std::optional<quint64> orientation =
        TRepertoire(tiff, tiff.Premier()).Entier(EtiquetteOrientation);
    return orientation && *orientation >= 1 && *orientation <= 8 ? int(*orientation) : 1;
}

} // namespace Exif
