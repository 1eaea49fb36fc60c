#include "pixels.h"
#include "vingt4.h"

#include <QtEndian>
#include <cstring>
#include <vector>

namespace Bitmap {
namespace {

QRgb Couleur(const std::array<Canal, 3> &canaux, quint32 pixel)
{
    const auto canal = [pixel](const Canal &c) {
        return c.Elargi[(pixel >> c.Decalage) & c.Masque];
    };
    return qRgb(canal(canaux[0]), canal(canaux[1]), canal(canaux[2]));
}

// Une ligne de pixels de 1, 2, 4 ou 8 bits, les plus hauts bits d'un octet à gauche.
void Indices(const uchar *p, QRgb *q, qint64 largeur, int bits, const QRgb *palette)
{
    if (bits == 8) {
        for (qint64 x = 0; x < largeur; ++x)
            q[x] = palette[p[x]];
        return;
    }
    const int parOctet = 8 / bits;
    const unsigned masque = (1u << bits) - 1;
    for (qint64 x = 0; x < largeur; ++x) {
        const int rang = static_cast<int>(x % parOctet);
        q[x] = palette[(p[x / parOctet] >> (8 - bits * (rang + 1))) & masque];
    }
}

// Une ligne convertie d'un seul passage, selon la profondeur. Avec l'alpha, un pixel de
// 16 ou 32 bits garde celui de son masque ; sinon il est opaque.
class Conversion
{
public:
    Conversion(const Entete &e, bool alpha) : e(e), alpha(alpha)
    {
        // Tout pixel de 16 bits a sa couleur d'avance : une table de 65 536 entrées.
        if (e.Bits == 16)
            for (quint32 v = 0; v < 65536; ++v)
                table.push_back(Pixel(v));
    }

    void Ligne(const uchar *p, QRgb *q) const
    {
        const qint64 n = e.Largeur;
        switch (e.Bits) {
        case 16:
            for (qint64 x = 0; x < n; ++x)
                q[x] = table[p[2 * x] | p[2 * x + 1] << 8];
            break;
        case 24:
            Vingt4(p, q, n);
            break;
        case 32:
            if (e.CanauxOrdinaires &&
                (!alpha || (e.Alpha.Decalage == 24 && e.Alpha.Masque == 0xFF))) {
                const quint32 plein = alpha ? 0 : 0xFF000000u;
                for (qint64 x = 0; x < n; ++x)
                    q[x] = plein | Mot32(p + 4 * x);
            } else {
                for (qint64 x = 0; x < n; ++x)
                    q[x] = Pixel(Mot32(p + 4 * x));
            }
            break;
        default:
            Indices(p, q, n, e.Bits, e.Palette.data());
        }
    }

private:
    QRgb Pixel(quint32 v) const
    {
        const QRgb c = Couleur(e.Canaux, v);
        if (!alpha)
            return c;
        return (c & 0xFFFFFFu) | quint32(e.Alpha.Elargi[(v >> e.Alpha.Decalage) & e.Alpha.Masque])
                                     << 24;
    }

    const Entete &e;
    const bool alpha;
    std::vector<QRgb> table;
};

} // namespace

// La dernière ligne peut manquer de son rembourrage : ses pixels, eux, sont tous là.
bool DecodeBrut(TOctets &octets, const Entete &e, QImage &image, bool alpha)
{
    const Conversion conversion(e, alpha);
    const qint64 pas = (e.Largeur * e.Bits + 31) / 32 * 4;
    const qint64 utile = (e.Largeur * e.Bits + 7) / 8;
    for (qint64 i = 0; i < e.Hauteur; ++i) {
        const uchar *p = octets.Prends(i + 1 < e.Hauteur ? pas : utile);
        if (!p)
            return false;
        const qint64 y = e.HautEnBas ? i : e.Hauteur - 1 - i;
        conversion.Ligne(p, reinterpret_cast<QRgb *>(image.scanLine(static_cast<int>(y))));
    }
    return true;
}

} // namespace Bitmap
