#include "vingt4.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PIVORELLE_X86
#endif

namespace Bitmap {

#ifdef PIVORELLE_X86
namespace {

// Quatre pixels par instruction : pshufb range B, V, R, B, V, R… en B, V, R, _, et le
// quatrième octet est mis à 0xFF. Chaque lecture de 16 octets n'en utilise que 12 : on
// s'arrête avant qu'elle ne déborde de la ligne, la fin se fait pixel à pixel.
__attribute__((target("ssse3"))) void Ssse3(const uchar *p, QRgb *q, qint64 largeur)
{
    const __m128i ordre = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    qint64 x = 0;
    for (; x + 6 <= largeur; x += 4, p += 12) {
        const __m128i octets = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i pixels = _mm_or_si128(_mm_shuffle_epi8(octets, ordre), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(q + x), pixels);
    }
    Vingt4Simple(p, q + x, largeur - x);
}

} // namespace
#endif

void Vingt4Simple(const uchar *p, QRgb *q, qint64 largeur)
{
    for (qint64 x = 0; x < largeur; ++x, p += 3)
        q[x] = 0xFF000000u | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
}

bool Vingt4Vectoriel(const uchar *p, QRgb *q, qint64 largeur)
{
#ifdef PIVORELLE_X86
    // Demandé une fois au processeur : le paquet doit tourner sur tout x86-64.
    static const bool present = __builtin_cpu_supports("ssse3");
    if (present) {
        Ssse3(p, q, largeur);
        return true;
    }
#else
    Q_UNUSED(p);
    Q_UNUSED(q);
    Q_UNUSED(largeur);
#endif
    return false;
}

void Vingt4(const uchar *p, QRgb *q, qint64 largeur)
{
    if (!Vingt4Vectoriel(p, q, largeur))
        Vingt4Simple(p, q, largeur);
}

} // namespace Bitmap
