/*
 * Prepares a decoded image for display: turns it upright, places it on its canvas and flattens it
 * onto a background. SurToile checks only the bounds of the canvas it allocates, so the memory
 * limit holds only if ToileAdmise is asked first.
 */
#include "toile.h"

#include "images/commun/ajustement.h"
#include "images/commun/bornes.h"

#include <QColorSpace>
#include <QPainter>
#include <QTransform>

namespace Photos {

// Retourner se fait sur place ; tourner d'un quart de tour demande une autre image.
QImage Oriente(QImage image, int orientation)
{
    // The flip comes before the turn: 5 is a vertical flip then 90° clockwise, which swaps rows
    // and columns; 7 is a horizontal flip then the same turn. 6 and 8 only turn, and 1 changes
    // nothing.
    const bool miroir = orientation == 2 || orientation == 7;
    const bool renverse = orientation == 4 || orientation == 5;
    if (orientation == 3)
        image = std::move(image).mirrored(true, true);
    else if (miroir || renverse)
        image = std::move(image).mirrored(miroir, renverse);
    if (orientation >= 5)
        image = image.transformed(QTransform().rotate(orientation == 8 ? 270 : 90));
    return image;
}

bool ToileAdmise(QSize image, QSize toile, QPoint place, QSize cadre)
{
    if (image == toile && place.isNull())
        return true;
    const QSize montree = Ajustement::TailleAjustee(toile, cadre);
    return OctetsDe(image, 4) + OctetsDe(toile, 4) <= TravailPermis(toile, 4, montree) ||
           Refuse(TRefus::Memoire);
}

QImage SurToile(QImage image, QSize toile, QPoint place)
{
    if (image.isNull() || !TailleAdmise(toile))
        return {};
    if (image.size() == toile && place.isNull())
        return image;
    QImage resultat(toile, QImage::Format_ARGB32_Premultiplied);
    if (resultat.isNull())
        return {};
    // A new QImage has uninitialised pixels and no colour space, so both are set before drawing.
    resultat.fill(Qt::transparent);
    resultat.setColorSpace(image.colorSpace());
    QPainter peintre(&resultat);
    peintre.setCompositionMode(QPainter::CompositionMode_Source);
    peintre.drawImage(place, image);
    return resultat;
}

QImage SurFond(QImage image, const QColor &fond)
{
    if (!image.hasAlphaChannel()) {
        image.convertTo(QImage::Format_RGB32);
        return image;
    }
    // Les deux formats de 32 bits se mêlent au fond sur place ; les autres y passent d'abord.
    const bool premultipliee = image.format() != QImage::Format_ARGB32;
    if (premultipliee)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QRgb f = fond.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto *ligne = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = ligne[x];
            const int a = qAlpha(p), reste = 255 - a;
            // Adding 127 rounds the division by 255 to the nearest value. A premultiplied channel
            // already holds its alpha share, hence 255 * c: with c = 100, a = 128 and a white
            // background, (25500 + 32385 + 127) / 255 gives 227.
            const auto canal = [=](int c, int fc) {
                return ((premultipliee ? 255 * c : a * c) + fc * reste + 127) / 255;
            };
            ligne[x] = qRgb(canal(qRed(p), qRed(f)), canal(qGreen(p), qGreen(f)),
                            canal(qBlue(p), qBlue(f)));
        }
    }
    // qRgb has set the alpha to 255, as RGB32 requires, so the format changes without touching the
    // pixels.
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

} // namespace Photos
