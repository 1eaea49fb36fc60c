/*
 * Decides whether an image's colours need converting to sRGB, and converts them; an invalid space
 * from EspaceAConvertir means there is nothing to convert.
 */
#include "couleurs.h"

#include <QPixelFormat>

namespace Photos {

QColorSpace EspaceAConvertir(const QImage &image)
{
    const QColorSpace espace = image.colorSpace();
    if (!espace.isValid() || espace == QColorSpace::SRgb)
        return {};
    // Bytes 16 to 19 of an ICC header name the profile's colour model; a grey profile cannot
    // describe colour pixels.
    const bool profilGris = espace.iccProfile().mid(16, 4) == "GRAY";
    const bool imageGrise = image.pixelFormat().colorModel() == QPixelFormat::Grayscale;
    if (profilGris && !imageGrise)
        return {};
    return espace;
}

void EnSrgb(QImage &image, const QColorSpace &espace)
{
    image.setColorSpace(espace);
    image.convertToColorSpace(QColorSpace::SRgb);
}

} // namespace Photos
