#pragma once

#include <QIODevice>
#include <QtEndian>
#include <memory>
#include <span>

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

    // Lit depuis la position de la source, par blocs de cette taille (le plus long morceau
    // que Prends peut rendre).
    explicit TOctets(QIODevice &source, qsizetype bloc = Bloc);

    // n octets consécutifs (n ≤ bloc), valables jusqu'à l'appel suivant ; nul si la source
    // finit avant.
    const uchar *Prends(qsizetype n)
    {
        if (fin - debut < n && !Remplit(n))
            return nullptr;
        const uchar *p = tampon.get() + debut;
        debut += n;
        return p;
    }

    // Les octets qui suivent, tant qu'il en reste du dernier bloc (un bloc de plus lu s'il
    // n'en reste pas), sans les prendre : Passe les prend ; vide à la fin de la source.
    std::span<const uchar> Regarde()
    {
        if (debut == fin && !Remplit(1))
            return {};
        return {tampon.get() + debut, static_cast<size_t>(fin - debut)};
    }
    // n au plus ce qu'a rendu Regarde.
    void Passe(qsizetype n) { debut += n; }

    qint64 Position() const { return positionFin - (fin - debut); }

    // Avance jusqu'à cette position du fichier ; faux si elle est derrière ou hors de la source.
    bool VaA(qint64 position);

private:
    bool Remplit(qsizetype n);

    QIODevice &source;
    const qsizetype bloc;
    std::unique_ptr<uchar[]> tampon;
    qsizetype debut = 0;
    qsizetype fin = 0;
    qint64 positionFin; // position dans la source de tampon[fin]
};

} // namespace Bitmap
