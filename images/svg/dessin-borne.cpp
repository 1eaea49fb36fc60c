/*
 * Relays painting to an image through a second painter, and stops relaying once the deadline has
 * passed. A painter opened on TDessinBorne gets its TMoteurBorne, whose begin opens the inner
 * painter on the image and whose end closes it. State changes are copied to that painter as they
 * come, and each drawing order first asks Permis. Refused orders return silently, so the caller
 * runs to its end and the image keeps what was painted before.
 */
#include "dessin-borne.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Photos {

// Un moteur qui sait tout faire (Qt ne simule rien pour lui) et passe tout au peintre de l'image,
// l'état d'abord. L'échéance se regarde tous les tant d'ordres : son horloge coûte un appel au
// système.
class TMoteurBorne final : public QPaintEngine
{
public:
    TMoteurBorne(QImage &image, const TEcheance &echeance)
        : QPaintEngine(AllFeatures), image(image), echeance(echeance)
    {
    }

    // The device passed in is ignored: the inner painter must open on the image itself, since
    // opening it on TDessinBorne would lead back to this engine.
    bool begin(QPaintDevice *) override { return vrai.begin(&image); }
    bool end() override { return vrai.end(); }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState &etat) override
    {
        // Only what changed is copied; the inner painter keeps the rest from earlier calls. This
        // goes on after the deadline, as it does not pass through Permis.
        const DirtyFlags changes = etat.state();
        if (changes & DirtyPen)
            vrai.setPen(etat.pen());
        if (changes & DirtyBrush)
            vrai.setBrush(etat.brush());
        if (changes & DirtyBrushOrigin)
            vrai.setBrushOrigin(etat.brushOrigin());
        if (changes & DirtyFont)
            vrai.setFont(etat.font());
        if (changes & DirtyBackground)
            vrai.setBackground(etat.backgroundBrush());
        if (changes & DirtyBackgroundMode)
            vrai.setBackgroundMode(etat.backgroundMode());
        // The transform goes before the clip, because the inner painter reads clip regions and
        // paths in its current coordinates.
        if (changes & DirtyTransform)
            vrai.setTransform(etat.transform());
        if (changes & DirtyClipRegion)
            vrai.setClipRegion(etat.clipRegion(), etat.clipOperation());
        if (changes & DirtyClipPath)
            vrai.setClipPath(etat.clipPath(), etat.clipOperation());
        // Comes after the region and the path: setting either one turns clipping on, so a disabled
        // clip has to be restored last.
        if (changes & DirtyClipEnabled)
            vrai.setClipping(etat.isClipEnabled());
        if (changes & DirtyHints) {
            // setRenderHints adds hints without removing any, so the old ones are cleared first;
            // otherwise a hint switched off by the caller would stay on.
            vrai.setRenderHints(vrai.renderHints(), false);
            vrai.setRenderHints(etat.renderHints());
        }
        if (changes & DirtyCompositionMode)
            vrai.setCompositionMode(etat.compositionMode());
        if (changes & DirtyOpacity)
            vrai.setOpacity(etat.opacity());
    }

    void drawPath(const QPainterPath &chemin) override
    {
        if (Permis())
            vrai.drawPath(chemin);
    }
    void drawPolygon(const QPointF *points, int n, PolygonDrawMode mode) override
    {
        if (!Permis())
            return;
        // A polyline is open and has no fill, so it cannot go through drawPolygon, which closes
        // the shape and fills it.
        if (mode == PolylineMode)
            vrai.drawPolyline(points, n);
        else
            vrai.drawPolygon(points, n, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }
    void drawRects(const QRectF *rectangles, int n) override
    {
        if (Permis())
            vrai.drawRects(rectangles, n);
    }
    void drawLines(const QLineF *lignes, int n) override
    {
        if (Permis())
            vrai.drawLines(lignes, n);
    }
    void drawEllipse(const QRectF &cadre) override
    {
        if (Permis())
            vrai.drawEllipse(cadre);
    }
    void drawPoints(const QPointF *points, int n) override
    {
        if (Permis())
            vrai.drawPoints(points, n);
    }
    void drawPixmap(const QRectF &ou, const QPixmap &pixmap, const QRectF &part) override
    {
        if (Permis())
            vrai.drawPixmap(ou, pixmap, part);
    }
    void drawImage(const QRectF &ou, const QImage &source, const QRectF &part,
                   Qt::ImageConversionFlags drapeaux) override
    {
        if (Permis())
            vrai.drawImage(ou, source, part, drapeaux);
    }
    void drawTextItem(const QPointF &ou, const QTextItem &texte) override
    {
        if (Permis())
            vrai.drawTextItem(ou, texte);
    }

private:
    static constexpr int Tous = 64;

    bool Permis()
    {
        // Orders 1 to 63 pass without reading the clock, the 64th reads it, then the 128th. Up to
        // 63 orders may thus still be painted after the deadline. Once passee is true it stays so,
        // and the clock is no longer read.
        if (!passee && ++ordres % Tous == 0)
            passee = echeance.Depassee();
        return !passee;
    }

    QImage &image;
    const TEcheance &echeance;
    QPainter vrai;
    int ordres = 0;
    bool passee = false;
};

// Both the image and the deadline are held by reference and must outlive this object.
TDessinBorne::TDessinBorne(QImage &image, const TEcheance &echeance)
    : image(image), moteur(std::make_unique<TMoteurBorne>(image, echeance))
{
}

// Defined here, where TMoteurBorne is complete, as unique_ptr needs that to destroy it.
TDessinBorne::~TDessinBorne() = default;

QPaintEngine *TDessinBorne::paintEngine() const
{
    return moteur.get();
}

int TDessinBorne::metric(PaintDeviceMetric mesure) const
{
    switch (mesure) {
    case PdmWidth:
        return image.width();
    case PdmHeight:
        return image.height();
    case PdmWidthMM:
        // Pixels to millimetres: 1920 pixels at 3780 per metre give 507. The minimum of 1 avoids
        // dividing by zero when the image has no resolution.
        return image.width() * 1000 / qMax(1, image.dotsPerMeterX());
    case PdmHeightMM:
        return image.height() * 1000 / qMax(1, image.dotsPerMeterY());
    case PdmNumColors:
        return 0;
    case PdmDepth:
        return image.depth();
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // The same ratio of 1, in the scaled integer form Qt expects for this metric.
        return int(devicePixelRatioFScale());
    default: // les points par pouce, logiques et physiques
        return image.logicalDpiX();
    }
}

} // namespace Photos
