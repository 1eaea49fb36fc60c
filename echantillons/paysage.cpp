/*
 * Paints a numbered sample landscape from back to front, each layer covering part of the one
 * before: sky, sun, three hills, caption.
 */
#include "paysage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

QImage Paysage(int numero, QSize taille)
{
    // The new image starts uninitialised; the opaque sky must fill it all before anything else is
    // drawn.
    QImage image(taille, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Number 8 gives 376, hence hue 16; a negative number would leave the range fromHsv accepts.
    const int teinte = (numero * 47) % 360;
    QLinearGradient ciel(0, 0, 0, taille.height());
    ciel.setColorAt(0, QColor::fromHsv(teinte, 140, 250));
    ciel.setColorAt(1, QColor::fromHsv((teinte + 40) % 360, 60, 255));
    p.fillRect(image.rect(), ciel);
    const int rayon = taille.height() / 6;
    QRadialGradient soleil(taille.width() * 0.75, taille.height() * 0.3, rayon);
    soleil.setColorAt(0, QColor(255, 250, 200));
    soleil.setColorAt(1, QColor(255, 180, 60));
    p.setBrush(soleil);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(taille.width() * 0.75, taille.height() * 0.3), rayon, rayon);
    for (int plan = 0; plan < 3; ++plan) {
        QPainterPath colline;
        // At height 600 the hills sit around 330, 408 and 486, each swaying by up to 48 pixels.
        const double base = taille.height() * (0.55 + 0.13 * plan);
        colline.moveTo(0, taille.height());
        colline.lineTo(0, base);
        for (int x = 0; x <= taille.width(); x += 8)
            colline.lineTo(x,
                           base - taille.height() * 0.08 *
                                      std::sin((x + numero * 90 + plan * 50) / (60.0 + 25 * plan)));
        colline.lineTo(taille.width(), taille.height());
        // Brightness falls from 180 to 135 to 90, so nearer hills are darker.
        p.setBrush(
            QColor::fromHsv((teinte + 120 + plan * 15) % 360, 120 + plan * 30, 180 - plan * 45));
        p.drawPath(colline);
    }
    // The shapes were drawn without a pen, but text needs one to show.
    p.setPen(Qt::white);
    QFont police = p.font();
    police.setPixelSize(qMax(12, taille.height() / 12));
    police.setBold(true);
    p.setFont(police);
    p.drawText(image.rect().adjusted(12, 8, -12, -8), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Pivorelle %1").arg(numero));
    return image;
}
