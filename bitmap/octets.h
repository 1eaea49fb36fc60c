#pragma once

#include <QIODevice>
#include <QtEndian>
#include <memory>

namespace Bitmap {

// Les entiers rangés petit-boutistes, l'ordre des bitmaps et des GIF, lus sur place.
inline quint16 Mot16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}
inline quint32 Mot32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}

// Lit la source par blocs, en avant seulement : le fichier n'est jamais tenu en entier en
// mémoire ni projeté (un fichier raccourci pendant la lecture donne une fin, pas une faute).
class TOctets
{
public:
    // Le plus long morceau demandé d'un coup : une ligne de 32 767 pixels de 32 bits.
    static constexpr qsizetype Bloc = 256 * 1024;

    explicit TOctets(QIODevice &source);

    // n octets consécutifs (n ≤ Bloc), valables jusqu'à l'appel suivant ; nul si la source
    // finit avant.
    const uchar *Prends(qsizetype n)
    {
        if (fin - debut < n && !Remplit(n))
            return nullptr;
        const uchar *p = tampon.get() + debut;
        debut += n;
        return p;
    }

    qint64 Position() const { return positionFin - (fin - debut); }

    // Avance jusqu'à cette position du fichier ; faux si elle est derrière ou hors de la source.
    bool VaA(qint64 position);

private:
    bool Remplit(qsizetype n);

    QIODevice &source;
    std::unique_ptr<uchar[]> tampon;
    qsizetype debut = 0;
    qsizetype fin = 0;
    qint64 positionFin = 0; // position dans le fichier de tampon[fin]
};

} // namespace Bitmap
