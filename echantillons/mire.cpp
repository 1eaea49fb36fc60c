/*
 * Builds a test picture whose colours depend on position, and compares pictures on their colours
 * alone.
 */
#include "mire.h"

QImage Mire(int largeur, int hauteur)
{
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    for (int y = 0; y < hauteur; ++y) {
        auto *ligne = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Blue stays between 64 and 127, red and green wrap every 256 pixels: (300, 5) gives 44,
        // 5, 105.
        for (int x = 0; x < largeur; ++x)
            ligne[x] = qRgb(x & 0xFF, y & 0xFF, 0x40 | ((x ^ y) & 0x3F));
    }
    return image;
}

std::optional<QPoint> PremierEcart(const QImage &a, const QImage &b)
{
    const QImage ga = a.convertToFormat(QImage::Format_RGB32);
    const QImage gb = b.convertToFormat(QImage::Format_RGB32);
    // No pixel is read here: 4x3 against 6x2 gives (4, 2), outside both.
    if (ga.size() != gb.size())
        return QPoint(qMin(ga.width(), gb.width()), qMin(ga.height(), gb.height()));
    for (int y = 0; y < ga.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(ga.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(gb.constScanLine(y));
        for (int x = 0; x < ga.width(); ++x)
            if ((la[x] & 0xFFFFFF) != (lb[x] & 0xFFFFFF))
                return QPoint(x, y);
    }
    return std::nullopt;
}

bool MontreLaPhoto(const QImage &affichage, const QImage &photo)
{
    // Cropping to the display's size keeps a larger photo from counting as a difference.
    return !PremierEcart(affichage, photo.copy(affichage.rect()));
}
