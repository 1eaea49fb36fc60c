#pragma once

#include <QRgb>
#include <QtGlobal>
#include <array>
#include <vector>

// Les photos HDR des téléphones (HEIC, AVIF, JPEG XL) : un signal PQ (SMPTE ST 2084) ou HLG
// (ARIB STD-B67), en primaires BT.2020 le plus souvent, ramené à sRGB pour un écran SDR.
// Le blanc de référence (203 cd/m², BT.2408) vient près du blanc de l'écran ; au-dessus, les
// hautes lumières s'arrondissent jusqu'au pic du contenu ; une couleur hors de la gamme sRGB
// y est ramenée vers le gris de même luminance (sa teinte gardée), non écrêtée canal par
// canal. Le détail est dans docs/colour.md.
namespace Photos {

enum class TTransfertHdr { Aucun, Pq, Hlg };
enum class TPrimaires { Bt709, Bt2020, P3 };

// D'après les codes de H.273 (ceux d'un profil nclx, d'un flux AV1 ou HEVC) : 16 est PQ,
// 18 est HLG ; les autres ne sont pas HDR.
TTransfertHdr TransfertHdr(int transfert);
// 9 : BT.2020 ; 11 et 12 : P3 ; sinon BT.709 (les primaires de sRGB).
TPrimaires PrimairesH273(int primaires);

class TVersSdr
{
public:
    // Le blanc de référence de BT.2408, et le pic supposé d'un contenu qui ne dit pas le sien
    // (celui des écrans de mastering courants, et l'écran nominal de HLG).
    static constexpr double BlancDeReference = 203;
    static constexpr double PicParDefaut = 1000;

    // transfert : Pq ou Hlg ; pic : la luminance la plus forte du contenu, en cd/m² (0 :
    // PicParDefaut).
    TVersSdr(TTransfertHdr transfert, TPrimaires primaires, double pic = 0);

    // Un pixel du signal R'V'B' (0 à 1) en sRGB de 8 bits, opaque.
    QRgb Pixel(float r, float v, float b) const;
    // n pixels de `canaux` valeurs (3, ou 4 avec un alpha droit) dont `plein` est le
    // maximum, vers des pixels de Qt (prémultipliés s'il y a un alpha).
    void Ligne(const quint16 *signal, int canaux, int plein, QRgb *sortie, int n) const;

    // La courbe seule, en lumière relative au blanc de référence : ce que devient la
    // composante la plus forte d'un pixel (pour les essais et la documentation).
    double Courbe(double x) const;

private:
    float Lumiere(float signal) const;

    TTransfertHdr transfert;
    double pic;                  // relatif au blanc de référence
    std::vector<float> eotf;     // signal → lumière (PQ) ou lumière de la scène (HLG)
    std::vector<float> gammaHlg; // Ys → Ys^(γ−1), pour la OOTF de HLG
    std::array<float, 9> versBt709;
    std::vector<quint8> srgb; // lumière linéaire sur 16 bits → sRGB sur 8 bits
};

} // namespace Photos
