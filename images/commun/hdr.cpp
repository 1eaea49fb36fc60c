#include "hdr.h"

#include <algorithm>
#include <cmath>

namespace Photos {
namespace {

// Jusqu'au genou (en part du blanc de l'écran), la lumière reste celle du contenu ; au-delà,
// les hautes lumières s'arrondissent jusqu'au pic. Le blanc de référence arrive à 0,9 du
// blanc de l'écran en lumière (243 sur 255).
constexpr double Genou = 0.8;
constexpr int PasDeTable = 4096;

// ST 2084 : le signal vers la luminance de l'écran, en cd/m².
double EotfPq(double e)
{
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
    constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    const double p = std::pow(std::clamp(e, 0.0, 1.0), 1 / m2);
    return 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
}

// BT.2100 : le signal HLG vers la lumière de la scène (0 à 1).
double OetfInverseHlg(double e)
{
    constexpr double a = 0.17883277, b = 1 - 4 * a, c = 0.55991073; // c : 0,5 − a·ln 4a
    e = std::clamp(e, 0.0, 1.0);
    return e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
}

// L'écran nominal de la OOTF de HLG : 1 000 cd/m², d'où γ = 1,2.
constexpr double LumiereHlg = 1000, GammaHlg = 1.2;

struct TXy
{
    double x, y;
};

// La matrice du RVB linéaire de ces primaires vers XYZ (blanc D65).
std::array<double, 9> VersXyz(TXy r, TXy v, TXy b)
{
    constexpr TXy w{0.3127, 0.3290};
    const auto colonne = [](TXy p) {
        return std::array<double, 3>{p.x / p.y, 1, (1 - p.x - p.y) / p.y};
    };
    const auto R = colonne(r), V = colonne(v), B = colonne(b), W = colonne(w);
    // Les poids des primaires qui donnent le blanc : la matrice des colonnes inversée.
    const double det = R[0] * (V[1] * B[2] - B[1] * V[2]) - V[0] * (R[1] * B[2] - B[1] * R[2]) +
                       B[0] * (R[1] * V[2] - V[1] * R[2]);
    const double sr = (W[0] * (V[1] * B[2] - B[1] * V[2]) - V[0] * (W[1] * B[2] - B[1] * W[2]) +
                       B[0] * (W[1] * V[2] - V[1] * W[2])) /
                      det;
    const double sv = (R[0] * (W[1] * B[2] - B[1] * W[2]) - W[0] * (R[1] * B[2] - B[1] * R[2]) +
                       B[0] * (R[1] * W[2] - W[1] * R[2])) /
                      det;
    const double sb = (R[0] * (V[1] * W[2] - W[1] * V[2]) - V[0] * (R[1] * W[2] - W[1] * R[2]) +
                       W[0] * (R[1] * V[2] - V[1] * R[2])) /
                      det;
    return {sr * R[0], sv * V[0], sb * B[0], sr * R[1], sv * V[1],
            sb * B[1], sr * R[2], sv * V[2], sb * B[2]};
}

std::array<double, 9> Produit(const std::array<double, 9> &a, const std::array<double, 9> &b)
{
    std::array<double, 9> p{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                p[size_t(3 * i + j)] += a[size_t(3 * i + k)] * b[size_t(3 * k + j)];
    return p;
}

std::array<double, 9> Inverse(const std::array<double, 9> &m)
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    return {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
            (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
            (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
            (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
            (m[0] * m[4] - m[1] * m[3]) / det};
}

std::array<double, 9> MatriceVersXyz(TPrimaires primaires)
{
    switch (primaires) {
    case TPrimaires::Bt2020:
        return VersXyz({0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046});
    case TPrimaires::P3:
        return VersXyz({0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060});
    case TPrimaires::Bt709:
        break;
    }
    return VersXyz({0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060});
}

float Interpole(const std::vector<float> &table, float x)
{
    const float i = std::clamp(x, 0.0f, 1.0f) * float(table.size() - 1);
    const size_t n = std::min(size_t(i), table.size() - 2);
    return table[n] + (i - float(n)) * (table[n + 1] - table[n]);
}

} // namespace

TTransfertHdr TransfertHdr(int transfert)
{
    return transfert == 16   ? TTransfertHdr::Pq
           : transfert == 18 ? TTransfertHdr::Hlg
                             : TTransfertHdr::Aucun;
}

TPrimaires PrimairesH273(int primaires)
{
    return primaires == 9                       ? TPrimaires::Bt2020
           : primaires == 11 || primaires == 12 ? TPrimaires::P3
                                                : TPrimaires::Bt709;
}

TVersSdr::TVersSdr(TTransfertHdr transfert, TPrimaires primaires, double picDuContenu)
    : transfert(transfert),
      pic(std::max(1.0, (picDuContenu > 0 ? picDuContenu : PicParDefaut) / BlancDeReference)),
      eotf(PasDeTable + 1), srgb(65536)
{
    for (int i = 0; i <= PasDeTable; ++i) {
        const double e = double(i) / PasDeTable;
        eotf[size_t(i)] = float(transfert == TTransfertHdr::Hlg ? OetfInverseHlg(e)
                                                                : EotfPq(e) / BlancDeReference);
    }
    if (transfert == TTransfertHdr::Hlg) {
        gammaHlg.resize(4 * PasDeTable + 1);
        for (size_t i = 0; i < gammaHlg.size(); ++i)
            gammaHlg[i] = float(LumiereHlg / BlancDeReference *
                                std::pow(double(i) / double(gammaHlg.size() - 1), GammaHlg - 1));
    }
    const auto m = Produit(Inverse(MatriceVersXyz(TPrimaires::Bt709)), MatriceVersXyz(primaires));
    std::transform(m.begin(), m.end(), versBt709.begin(), [](double x) { return float(x); });
    for (size_t i = 0; i < srgb.size(); ++i) {
        const double l = double(i) / double(srgb.size() - 1);
        const double e = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
        srgb[i] = quint8(std::lround(255 * e));
    }
}

// Un arrondi de Reinhard étendu au-delà du genou : de pente 1 au genou (la courbe ne se
// brise pas), croissant, et qui atteint le blanc au pic du contenu.
double TVersSdr::Courbe(double x) const
{
    if (x <= Genou)
        return x;
    if (x >= pic)
        return 1;
    const double u = (x - Genou) / (1 - Genou), w = (pic - Genou) / (1 - Genou);
    return Genou + (1 - Genou) * u * (1 + u / (w * w)) / (1 + u);
}

float TVersSdr::Lumiere(float signal) const
{
    return Interpole(eotf, signal);
}

QRgb TVersSdr::Pixel(float r, float v, float b) const
{
    float c[3] = {Lumiere(r), Lumiere(v), Lumiere(b)};
    if (transfert == TTransfertHdr::Hlg) {
        // La OOTF de BT.2100 : la lumière de l'écran suit la luminance de la scène.
        const float ys = 0.2627f * c[0] + 0.6780f * c[1] + 0.0593f * c[2];
        const float f = Interpole(gammaHlg, ys);
        c[0] *= f, c[1] *= f, c[2] *= f;
    }
    // La composante la plus forte suit la courbe, les autres dans la même proportion : la
    // teinte et la saturation ne bougent pas.
    const float plus = std::max({c[0], c[1], c[2]});
    if (plus > float(Genou)) {
        const float s = float(Courbe(plus)) / plus;
        c[0] *= s, c[1] *= s, c[2] *= s;
    }
    const std::array<float, 9> &m = versBt709;
    float o[3];
    for (int i = 0; i < 3; ++i)
        o[i] = m[size_t(3 * i)] * c[0] + m[size_t(3 * i + 1)] * c[1] + m[size_t(3 * i + 2)] * c[2];
    // Hors de la gamme sRGB : vers le gris de même luminance, juste assez pour y entrer.
    const float y = std::clamp(0.2126f * o[0] + 0.7152f * o[1] + 0.0722f * o[2], 0.0f, 1.0f);
    const float bas = std::min({o[0], o[1], o[2]}), haut = std::max({o[0], o[1], o[2]});
    float t = 1;
    if (bas < 0)
        t = y / (y - bas);
    if (haut > 1)
        t = std::min(t, (1 - y) / (haut - y));
    if (t < 1)
        for (float &x : o)
            x = y + t * (x - y);
    const auto encode = [this](float x) {
        return srgb[size_t(std::clamp(x, 0.0f, 1.0f) * 65535.0f + 0.5f)];
    };
    return qRgb(encode(o[0]), encode(o[1]), encode(o[2]));
}

void TVersSdr::Ligne(const quint16 *signal, int canaux, int plein, QRgb *sortie, int n) const
{
    const float echelle = 1.0f / float(plein);
    for (int x = 0; x < n; ++x, signal += canaux) {
        const QRgb c = Pixel(signal[0] * echelle, signal[1] * echelle, signal[2] * echelle);
        if (canaux < 4) {
            sortie[x] = c;
            continue;
        }
        const int a = (qMin<int>(signal[3], plein) * 255 + plein / 2) / plein;
        sortie[x] = qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), a));
    }
}

} // namespace Photos
