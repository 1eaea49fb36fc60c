/*
 * Walks the size-and-type boxes of ISO media files and reads the fields inside them. TBoites
 * yields one box after another from a zone and stops at the first that does not fit; Cherche and
 * Boites are built on it. TCurseur reads big-endian fields from a run of bytes and remembers a
 * failure in faute, so several fields can be read before checking once.
 */
#include "boites.h"

#include <cstring>

namespace Exif {

bool TBoite::Est(const char *nature) const
{
    return std::memcmp(Nature, nature, 4) == 0;
}

bool TBoites::Suivante(TBoite &boite)
{
    uchar entete[16];
    if (reste <= 0 || !zone.Lit(position, entete, 8))
        return false;
    quint64 taille = GrosBout(entete, 4), tete = 8;
    // A size of 1 announces a 64-bit size after the type, which makes a 16-byte header; 0 means
    // the box runs to the end of the zone.
    if (taille == 1) {
        if (!zone.Lit(position + 8, entete + 8, 8))
            return false;
        taille = GrosBout(entete + 8, 8);
        tete = 16;
    } else if (taille == 0) {
        taille = zone.Taille() - position;
    }
    // A size smaller than the header would make taille - tete wrap around, and a size of zero
    // would leave the walk in place.
    if (taille < tete || taille > zone.Taille() - position)
        return false;
    std::memcpy(boite.Nature, entete + 4, 4);
    boite.Debut = position + tete;
    boite.Taille = taille - tete;
    position += taille;
    --reste;
    return true;
}

std::optional<TBoite> Cherche(const TZone &zone, const char *nature)
{
    TBoites boites(zone);
    for (TBoite boite; boites.Suivante(boite);)
        if (boite.Est(nature))
            return boite;
    return std::nullopt;
}

QList<TBoiteLue> Boites(QByteArrayView octets)
{
    const TMemoire memoire(octets);
    TBoites boites(TZone(memoire), INT_MAX);
    QList<TBoiteLue> lues;
    // These views point into octets, whose bytes must outlive the list.
    for (TBoite boite; boites.Suivante(boite);)
        lues.append({boite, octets.sliced(qsizetype(boite.Debut), qsizetype(boite.Taille))});
    return lues;
}

const TBoiteLue *Trouve(const QList<TBoiteLue> &boites, const char *nature)
{
    for (const TBoiteLue &b : boites)
        if (b.Boite.Est(nature))
            return &b;
    return nullptr;
}

quint64 TCurseur::Lit(int n)
{
    // A failed read returns 0 and moves to the end, so a later read of one byte or more fails too.
    if (n < 0 || n > 8 || quint64(n) > Reste()) {
        faute = true;
        position = quint64(octets.size());
        return 0;
    }
    const quint64 v = GrosBout(reinterpret_cast<const uchar *>(octets.data()) + position, n);
    position += quint64(n);
    return v;
}

QByteArrayView TCurseur::Prend(quint64 n)
{
    if (n > Reste()) {
        faute = true;
        position = quint64(octets.size());
        return {};
    }
    const QByteArrayView v = octets.sliced(qsizetype(position), qsizetype(n));
    position += n;
    return v;
}

QByteArrayView TCurseur::Chaine()
{
    const QByteArrayView reste = Suite();
    const qsizetype zero = reste.indexOf('\0');
    if (zero < 0) {
        faute = true;
        position = quint64(octets.size());
        return {};
    }
    Saute(quint64(zero) + 1);
    return reste.first(zero);
}

quint32 TCurseur::Version(quint32 *drapeaux)
{
    const auto v = quint32(Lit(4));
    if (drapeaux)
        *drapeaux = v & 0xFFFFFF;
    // For example, 0x01000003 gives version 1 and flags 3.
    return v >> 24;
}

void TCurseur::Saute(quint64 n)
{
    // Unlike the reads, a skip that is too long stops at the end without setting faute.
    position += qMin(n, Reste());
}

} // namespace Exif
