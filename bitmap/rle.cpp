#include "pixels.h"

#include <algorithm>

namespace Bitmap {
namespace {

enum class Suite { Continue, Fin, Faute };

// Le flux écrit les pixels dans l'ordre, ligne du bas d'abord ; tout pixel avant la
// position (x, y) est écrit. Ce qu'un saut ou une fin précoce passe prend l'entrée 0 de
// la palette, comme chez ImageMagick et GraphicsMagick.
struct Flux
{
    TOctets &octets;
    const Entete &e;
    QImage &image;
    bool quatreBits;
    uchar *const pixels = image.bits();
    const qsizetype pas = image.bytesPerLine();
    qint64 x = 0;
    qint64 y = 0;

    QRgb *Ligne() const { return reinterpret_cast<QRgb *>(pixels + (e.Hauteur - 1 - y) * pas); }

    // Remplit de l'entrée 0 jusqu'à (finX, finY), dans l'ordre du flux.
    void Passe(qint64 finX, qint64 finY)
    {
        const QRgb fond = e.Palette[0];
        for (; y < finY && y < e.Hauteur; ++y, x = 0)
            std::fill(Ligne() + x, Ligne() + e.Largeur, fond);
        if (y < e.Hauteur && finX > x)
            std::fill(Ligne() + x, Ligne() + finX, fond);
        x = qMax(x, finX);
        y = qMax(y, finY);
    }

    // Ce qui déborde de la ligne est perdu, le flux continue.
    qint64 Place(qint64 pixels) const { return y < e.Hauteur ? qMin(pixels, e.Largeur - x) : 0; }

    void Repete(qint64 pixels, quint8 octet)
    {
        const qint64 n = Place(pixels);
        if (n <= 0)
            return;
        QRgb *q = Ligne() + x;
        const QRgb c[2] = {e.Palette[quatreBits ? octet >> 4 : octet],
                           e.Palette[quatreBits ? octet & 15 : octet]};
        if (c[0] == c[1])
            std::fill_n(q, n, c[0]);
        else
            for (qint64 i = 0; i < n; ++i)
                q[i] = c[i & 1];
        x += n;
    }

    void Absolue(const uchar *p, qint64 pixels)
    {
        const qint64 n = Place(pixels);
        if (n <= 0)
            return;
        QRgb *q = Ligne() + x;
        if (quatreBits)
            for (qint64 i = 0; i < n; ++i)
                q[i] = e.Palette[i & 1 ? p[i / 2] & 15 : p[i / 2] >> 4];
        else
            for (qint64 i = 0; i < n; ++i)
                q[i] = e.Palette[p[i]];
        x += n;
    }
};

Suite Deplacement(Flux &f)
{
    const uchar *p = f.octets.Prends(2);
    if (!p)
        return Suite::Faute;
    const qint64 x = f.x + p[0], y = f.y + p[1];
    if (x > f.e.Largeur || y >= f.e.Hauteur)
        return Suite::Faute;
    f.Passe(x, y);
    return Suite::Continue;
}

// Les pixels d'une suite absolue sont rembourrés à 16 bits.
Suite SuiteAbsolue(Flux &f, qint64 pixels)
{
    const qint64 octets = f.quatreBits ? (pixels + 1) / 2 : pixels;
    const uchar *p = f.octets.Prends(octets + (octets & 1));
    if (!p)
        return Suite::Faute;
    f.Absolue(p, pixels);
    return Suite::Continue;
}

Suite Echappement(Flux &f, quint8 code)
{
    switch (code) {
    case 0:
        f.Passe(0, f.y + 1);
        return Suite::Continue;
    case 1:
        f.Passe(0, f.e.Hauteur);
        return Suite::Fin;
    case 2:
        return Deplacement(f);
    default:
        return SuiteAbsolue(f, code);
    }
}

Suite Etape(Flux &f)
{
    const uchar *p = f.octets.Prends(2);
    // Un flux qui finit sans marque de fin n'est entier que s'il a fini chaque ligne.
    if (!p)
        return f.y >= f.e.Hauteur ? Suite::Fin : Suite::Faute;
    if (p[0] != 0) {
        f.Repete(p[0], p[1]);
        return Suite::Continue;
    }
    return Echappement(f, p[1]);
}

} // namespace

// Chaque étape lit au moins deux octets : le décodage finit toujours.
bool DecodeRle(TOctets &octets, const Entete &e, QImage &image)
{
    Flux flux{octets, e, image, e.Compression == Codage::Rle4};
    Suite suite = Suite::Continue;
    while (suite == Suite::Continue)
        suite = Etape(flux);
    return suite == Suite::Fin;
}

} // namespace Bitmap
