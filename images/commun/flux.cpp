/*
 * Reads a file forward through a block buffer: the loops look at buffered bytes with Regarde(),
 * then consume what they used with Passe(). Ajoute() and Saute() compare the length with Reste()
 * first and record a truncation refusal, while Lit() and AvanceJusqua() simply return false when
 * the bytes run out.
 */
#include "flux.h"

#include "images/commun/refus.h"

#include <cstring>

namespace Photos {

bool TFlux::Lit(char *destination, qint64 n)
{
    while (n > 0) {
        const std::span<const uchar> suivants = octets.Regarde();
        if (suivants.empty())
            return false;
        const qint64 part = qMin(n, qint64(suivants.size()));
        std::memcpy(destination, suivants.data(), static_cast<size_t>(part));
        octets.Passe(part);
        destination += part;
        n -= part;
    }
    return true;
}

bool TFlux::Ajoute(QByteArray &destination, qint64 n)
{
    if (n < 0 || n > Reste())
        return Refuse(TRefus::Tronque);
    const qsizetype avant = destination.size();
    destination.resize(avant + n);
    if (Lit(destination.data() + avant, n))
        return true;
    // The read can still fail after the size check; cutting the tail gives the caller back its
    // original bytes, though the position may have advanced.
    destination.truncate(avant);
    return false;
}

bool TFlux::Saute(qint64 n)
{
    if (n < 0 || n > Reste())
        return Refuse(TRefus::Tronque);
    // Since n is at most Reste(), the target cannot pass the end of the source.
    return octets.VaA(Position() + n);
}

bool TFlux::AvanceJusqua(uchar valeur)
{
    for (;;) {
        const std::span<const uchar> suivants = octets.Regarde();
        if (suivants.empty())
            return false;
        const void *trouve = std::memchr(suivants.data(), valeur, suivants.size());
        if (trouve) {
            octets.Passe(static_cast<const uchar *>(trouve) - suivants.data());
            return true;
        }
        octets.Passe(qsizetype(suivants.size()));
    }
}

} // namespace Photos
