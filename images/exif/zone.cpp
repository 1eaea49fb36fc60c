/*
 * Gives bounded access to bytes from memory, a descriptor or a Qt device. TZone checks the range
 * and adds its own start, then the origin's Copie fetches the bytes without checking again.
 */
#include "zone.h"

#include <cstring>
#include <limits>
#include <unistd.h>

namespace Exif {

bool TMemoire::Copie(quint64 pos, void *destination, quint64 n) const
{
    if (n)
        std::memcpy(destination, octets.data() + pos, size_t(n));
    return true;
}

bool TDescripteur::Copie(quint64 pos, void *destination, quint64 n) const
{
    // A short read counts as a failure, like an error.
    return pread(fd, destination, size_t(n), off_t(pos)) == ssize_t(n);
}

bool TAppareil::Copie(quint64 pos, void *destination, quint64 n) const
{
    return appareil.seek(qint64(pos)) &&
           appareil.read(static_cast<char *>(destination), qint64(n)) == qint64(n);
}

bool TZone::Lit(quint64 pos, void *destination, quint64 n) const
{
    // Compared by subtraction, since pos + n could wrap: 90 + (2⁶⁴ - 1) gives 89, which would fit
    // in 100.
    return pos <= taille && n <= taille - pos && origine->Copie(debut + pos, destination, n);
}

QByteArray TZone::Octets(quint64 pos, quint64 n) const
{
    if (pos > taille || n > taille - pos || n > quint64(std::numeric_limits<qsizetype>::max()))
        return {};
    QByteArray octets(qsizetype(n), Qt::Uninitialized);
    // The buffer starts uninitialized, so a failed read must not return it.
    return Lit(pos, octets.data(), n) ? octets : QByteArray();
}

TZone TZone::Part(quint64 pos, quint64 n) const
{
    const bool dedans = pos <= taille && n <= taille - pos;
    return TZone(origine, debut + (dedans ? pos : 0), dedans ? n : 0);
}

quint64 GrosBout(const uchar *p, int n)
{
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

quint64 PetitBout(const uchar *p, int n)
{
    quint64 v = 0;
    // Starts from the last byte, the heaviest: 34 12 gives 0x1234.
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

} // namespace Exif
