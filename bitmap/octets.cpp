/*
 * Serves a forward-only reader from one buffer: a refill slides the unread bytes to the front and
 * reads more behind them, so pointers handed out earlier go stale.
 */
#include "octets.h"

#include <cstring>

namespace Bitmap {

TOctets::TOctets(QIODevice &source, qsizetype bloc)
    : source(source), bloc(bloc), tampon(new uchar[size_t(bloc)]), positionFin(source.pos())
{
}

bool TOctets::Remplit(qsizetype n)
{
    if (n > bloc)
        return false;
    const qsizetype reste = fin - debut;
    std::memmove(tampon.get(), tampon.get() + debut, static_cast<size_t>(reste));
    debut = 0;
    fin = reste;
    while (fin < n) {
        // Asks for all the free room, not just n, and loops because a read may return less.
        const qint64 lus = source.read(reinterpret_cast<char *>(tampon.get()) + fin, bloc - fin);
        if (lus <= 0)
            return false;
        fin += lus;
        positionFin += lus;
    }
    return true;
}

bool TOctets::VaA(qint64 position)
{
    // With positionFin 1000 and 200 bytes unread, Position() is 800: a target of 900 only moves
    // debut by 100, while 1200 drops the buffer and seeks.
    const qint64 ecart = position - Position();
    if (ecart < 0)
        return false;
    if (ecart <= fin - debut) {
        debut += ecart;
        return true;
    }
    // Un début des données lointain ne se lit pas octet par octet : on y saute.
    debut = fin = 0;
    positionFin = position;
    return position <= source.size() && source.seek(position);
}

} // namespace Bitmap
