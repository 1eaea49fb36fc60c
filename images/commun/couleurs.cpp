#include "couleurs.h"

#include "images/commun/cmjn.h"
#include "images/commun/hdr.h"

#include <QColorTransform>
#include <QList>
#include <QPixelFormat>
#include <cmath>

namespace Photos {

namespace {

// Le gamma de 1/2,2 aux primaires sRGB est ce qu'écrivent les programmes (ImageMagick, et
// tout PNG à morceau sRGB) pour dire sRGB aux lecteurs qui ne le connaissent pas : le prendre
// au mot assombrirait les ombres de presque tous les PNG. Les primaires, venues du morceau
// cHRM, sont arrondies : on les juge à ce qu'elles font de couleurs des deux gammes (une
// couleur pure sortirait de l'une, ramenée au bord de l'autre).
bool DitSrgb(const QColorSpace &espace)
{
    if (espace.transferFunction() != QColorSpace::TransferFunction::Gamma ||
        qAbs(espace.gamma() - 2.2f) >= 0.01f)
        return false;
    const QColorSpace memeGamma(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma,
                                espace.gamma());
    const QColorTransform vers = espace.transformationToColorSpace(memeGamma);
    for (const QRgb couleur : {qRgb(200, 100, 50), qRgb(50, 200, 100), qRgb(100, 50, 200)}) {
        const QRgb obtenue = vers.map(couleur);
        if (qAbs(qRed(obtenue) - qRed(couleur)) > 1 ||
            qAbs(qGreen(obtenue) - qGreen(couleur)) > 1 ||
            qAbs(qBlue(obtenue) - qBlue(couleur)) > 1)
            return false;
    }
    return true;
}

} // namespace

QColorSpace EspaceAConvertir(const QImage &image)
{
    const QColorSpace espace = image.colorSpace();
    if (!espace.isValid() || espace == QColorSpace::SRgb || DitSrgb(espace))
        return {};
    const bool profilGris = espace.iccProfile().mid(16, 4) == "GRAY";
    const bool imageGrise = image.pixelFormat().colorModel() == QPixelFormat::Grayscale;
    if (profilGris && !imageGrise)
        return {};
    return espace;
}

void EnSrgbParLcms(QImage &image, const QByteArray &profil)
{
    const auto modele = image.pixelFormat().colorModel();
    if (modele != QPixelFormat::RGB && modele != QPixelFormat::BGR &&
        modele != QPixelFormat::Indexed)
        return;
    const TVersSrgb versSrgb(profil, TPixels::Rvb32);
    if (!versSrgb.Valide())
        return;
    // Une palette se convertit seule ; sinon, des couleurs droites de 8 bits : lcms n'a pas à
    // connaître la prémultiplication.
    if (modele == QPixelFormat::Indexed) {
        QList<QRgb> table = image.colorTable();
        QRgb *couleurs = table.data();
        versSrgb.Convertit(reinterpret_cast<const uchar *>(couleurs), couleurs, int(table.size()));
        image.setColorTable(table);
        image.setColorSpace(QColorSpace::SRgb);
        return;
    }
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *ligne = reinterpret_cast<QRgb *>(image.scanLine(y));
        versSrgb.Convertit(reinterpret_cast<const uchar *>(ligne), ligne, image.width());
    }
    image.setColorSpace(QColorSpace::SRgb);
}

namespace {

// La courbe de BT.709 (celle des vidéos), inversée, en table : Qt ne la connaît pas.
QList<uint16_t> Courbe709()
{
    QList<uint16_t> table(1024);
    for (int i = 0; i < table.size(); ++i) {
        const double v = i / 1023.0;
        const double l = v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45);
        table[i] = static_cast<uint16_t>(std::lround(65535 * l));
    }
    return table;
}

QColorSpace EspaceDeQt(const TEspaceDecrit &espace)
{
    using TCourbe = TEspaceDecrit::TCourbe;
    const TEspaceDecrit srgb;
    // Un gris répété en RVB ne change pas de teinte : seule sa courbe compte.
    const TEspaceDecrit &primaires = espace.Gris ? srgb : espace;
    const auto avec = [&](QColorSpace::TransferFunction courbe, float gamma = 0) {
        return QColorSpace(primaires.Blanc, primaires.Rouge, primaires.Vert, primaires.Bleu, courbe,
                           gamma);
    };
    switch (espace.Courbe) {
    case TCourbe::Lineaire:
        return avec(QColorSpace::TransferFunction::Linear);
    case TCourbe::Gamma:
        return avec(QColorSpace::TransferFunction::Gamma, float(espace.Gamma));
    case TCourbe::Dci:
        return avec(QColorSpace::TransferFunction::Gamma, 2.6f);
    case TCourbe::Bt709: {
        const QList<uint16_t> table = Courbe709();
        return QColorSpace(primaires.Blanc, primaires.Rouge, primaires.Vert, primaires.Bleu, table,
                           table, table);
    }
    case TCourbe::Pq:
    case TCourbe::Hlg: // convertis par VersSdr, jamais par Qt
    case TCourbe::Srgb:
        break;
    }
    return avec(QColorSpace::TransferFunction::SRgb);
}

bool Proche(QPointF a, QPointF b)
{
    return qAbs(a.x() - b.x()) < 0.005 && qAbs(a.y() - b.y()) < 0.005;
}

// PQ et HLG : la conversion des photos HDR vers l'écran SDR (hdr.h), ligne à ligne, depuis les
// 16 bits par canal (alpha droit) que le décodeur a rendus.
void VersSdr(QImage &image, const TEspaceDecrit &espace)
{
    const TPrimaires primaires = Proche(espace.Rouge, {0.708, 0.292})   ? TPrimaires::Bt2020
                                 : Proche(espace.Rouge, {0.680, 0.320}) ? TPrimaires::P3
                                                                        : TPrimaires::Bt709;
    const TVersSdr conversion(espace.Courbe == TEspaceDecrit::TCourbe::Pq ? TTransfertHdr::Pq
                                                                          : TTransfertHdr::Hlg,
                              primaires);
    const bool alpha = image.hasAlphaChannel();
    image.convertTo(alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
    QImage sdr(image.size(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (sdr.isNull()) {
        image = QImage();
        return;
    }
    for (int y = 0; y < image.height(); ++y)
        conversion.Ligne(reinterpret_cast<const quint16 *>(image.constScanLine(y)), 4, 65535,
                         reinterpret_cast<QRgb *>(sdr.scanLine(y)), image.width());
    image = std::move(sdr);
}

} // namespace

void PoseEspace(QImage &image, const TEspaceDecrit &espace)
{
    using TCourbe = TEspaceDecrit::TCourbe;
    if (espace.Icc.isEmpty() && (espace.Courbe == TCourbe::Pq || espace.Courbe == TCourbe::Hlg)) {
        VersSdr(image, espace);
        return;
    }
    if (espace.Icc.isEmpty()) {
        image.setColorSpace(EspaceDeQt(espace));
        return;
    }
    const QColorSpace profil = QColorSpace::fromIccProfile(espace.Icc);
    if (profil.isValid())
        image.setColorSpace(profil);
    else
        EnSrgbParLcms(image, espace.Icc);
}

void EnSrgb(QImage &image, const QColorSpace &espace)
{
    image.setColorSpace(espace);
    image.convertToColorSpace(QColorSpace::SRgb);
}

} // namespace Photos
