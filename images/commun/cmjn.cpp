/*
 * Builds an lcms2 transform from a photo's ICC profile to sRGB, then applies it to runs of pixels.
 * The constructor leaves the transform null when a check fails, so Valide() must be tested before
 * Convertit(), which passes the handle on unchecked.
 */
#include "cmjn.h"

#include "images/commun/bornes.h"

#include <lcms2.h>

namespace Photos {
namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// A QRgb is the number 0xAARRGGBB, so little-endian memory holds it as B, G, R, A.
constexpr cmsUInt32Number FormatQRgb = TYPE_BGRA_8;
#else
constexpr cmsUInt32Number FormatQRgb = TYPE_ARGB_8;
#endif

cmsUInt32Number FormatDe(TPixels pixels)
{
    switch (pixels) {
    case TPixels::Cmjn:
        return TYPE_CMYK_8;
    case TPixels::CmjnInverse:
        return TYPE_CMYK_8_REV;
    default:
        return FormatQRgb;
    }
}

} // namespace

TVersSrgb::TVersSrgb(const QByteArray &profil, TPixels pixels)
{
    // The ICC header alone takes 128 bytes, so shorter data cannot be a profile.
    if (profil.size() < 128 || profil.size() > ProfilMax)
        return;
    cmsHPROFILE entree = cmsOpenProfileFromMem(profil.constData(), cmsUInt32Number(profil.size()));
    if (!entree)
        return;
    const cmsColorSpaceSignature attendu =
        pixels == TPixels::Rvb32 ? cmsSigRgbData : cmsSigCmykData;
    cmjn = pixels != TPixels::Rvb32;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (srgb && cmsGetColorSpace(entree) == attendu)
        transformation = cmsCreateTransform(entree, FormatDe(pixels), srgb, FormatQRgb,
                                            INTENT_PERCEPTUAL, cmjn ? 0 : cmsFLAGS_COPY_ALPHA);
    if (srgb)
        cmsCloseProfile(srgb);
    // An lcms transform no longer needs its profiles once created, so both are closed here whether
    // or not it was built.
    cmsCloseProfile(entree);
}

TVersSrgb::~TVersSrgb()
{
    if (transformation)
        cmsDeleteTransform(transformation);
}

void TVersSrgb::Convertit(const uchar *source, QRgb *sortie, int n) const
{
    cmsDoTransform(transformation, source, sortie, cmsUInt32Number(n));
    if (!cmjn)
        return;
    // lcms ne touche pas à l'octet de l'alpha : il garderait celui du noir.
    for (int x = 0; x < n; ++x)
        sortie[x] |= 0xFF000000u;
}

} // namespace Photos
