/*
 * Reads a device forward through one buffer. The bytes from debut to fin are still to be
 * delivered, and positionFin is the source position matching fin, from which Position and Reste
 * follow. Nothing else should move the source meanwhile.
 */
#include "flux.h"

#include "images/refus.h"

#include <cstring>

namespace Photos {

TFlux::TFlux(QIODevice &source) : source(source), tampon(new char[Bloc])
{
    // The source may already be partly read; positions stay those of the source.
    positionFin = source.pos();
}

bool TFlux::Remplit()
{
    // Overwrites the buffer, so callers wait until debut == fin.
    const qint64 lus = source.read(tampon.get(), Bloc);
    if (lus <= 0)
        return false;
    debut = 0;
    fin = lus;
    positionFin += lus;
    return true;
}

bool TFlux::Lit(char *destination, qint64 n)
{
    while (n > 0) {
        if (debut == fin && !Remplit())
            return false;
        // Serves what the buffer holds, then refills. On failure, the bytes already copied stay
        // consumed.
        const qint64 part = qMin(n, fin - debut);
        std::memcpy(destination, tampon.get() + debut, static_cast<size_t>(part));
        destination += part;
        debut += part;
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
    // A read can still fail after the size check; destination gets its old length back.
    destination.truncate(avant);
    return false;
}

bool TFlux::Saute(qint64 n)
{
    if (n < 0 || n > Reste())
        return Refuse(TRefus::Tronque);
    if (n <= fin - debut) {
        debut += n;
        return true;
    }
    // Au-delà du tampon, on y va droit.
    const qint64 cible = Position() + n;
    // cible had to be computed first: Position depends on the bounds cleared here.
    debut = fin = 0;
    positionFin = cible;
    return source.seek(cible);
}

bool TFlux::AvanceJusqua(uchar valeur)
{
    for (;;) {
        if (debut == fin && !Remplit())
            return false;
        const void *trouve = std::memchr(tampon.get() + debut, valeur, size_t(fin - debut));
        if (trouve) {
            debut = static_cast<const char *>(trouve) - tampon.get();
            return true;
        }
        debut = fin;
    }
}

} // namespace Photos
