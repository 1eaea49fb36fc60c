#pragma once

#include <QByteArray>
#include <QRgb>

// Les couleurs que Qt ne sait pas convertir, ramenées à sRGB par lcms2 d'après le profil ICC de
// la photo : le CMJN (d'un JPEG, d'un TIFF) et les profils RVB décrits par des tables.
namespace Photos {

// Ce que sont les pixels donnés à convertir, 4 octets chacun.
enum class TPixels {
    Cmjn,        // C, M, J, N : 0 sans encre
    CmjnInverse, // le CMJN d'Adobe dans un JPEG : 255 sans encre
    Rvb32,       // des QRgb
};

// Une conversion vers sRGB, faite une fois pour toutes les lignes d'une image.
class TVersSrgb
{
public:
    // Invalide si le profil passe Photos::ProfilMax, ne se lit pas, ou n'est pas celui de
    // l'espace des pixels.
    TVersSrgb(const QByteArray &profil, TPixels pixels);
    ~TVersSrgb();
    TVersSrgb(const TVersSrgb &) = delete;
    TVersSrgb &operator=(const TVersSrgb &) = delete;

    bool Valide() const { return transformation != nullptr; }
    // n pixels convertis en QRgb, opaques s'ils étaient en CMJN, de leur alpha sinon ; la
    // sortie peut être la source elle-même.
    void Convertit(const uchar *source, QRgb *sortie, int n) const;

private:
    void *transformation = nullptr;
    bool cmjn = false;
};

} // namespace Photos
