#include "ajustement.h"

#include <QtGlobal>

namespace Ajustement {

QSize TailleAjustee(QSize image, QSize cadre)
{
    if (image.width() <= cadre.width() && image.height() <= cadre.height())
        return image;
    if (cadre.width() < 1 || cadre.height() < 1)
        return image;
    const qint64 l = image.width(), h = image.height();
    const qint64 cl = cadre.width(), ch = cadre.height();
    // Arrondi au plus près : le côté qui bute sur le cadre ne le dépasse jamais.
    if (l * ch <= h * cl)
        return QSize(static_cast<int>(qMax<qint64>(1, (2 * l * ch + h) / (2 * h))),
                     static_cast<int>(ch));
    return QSize(static_cast<int>(cl),
                 static_cast<int>(qMax<qint64>(1, (2 * h * cl + l) / (2 * l))));
}

QImage Ajuste(QImage image, QSize cadre)
{
    const QSize taille = TailleAjustee(image.size(), cadre);
    return Reduit(std::move(image), taille);
}

QImage Reduit(QImage image, QSize taille)
{
    if (taille == image.size())
        return image;
    // La réduction lisse de Qt ferait une copie prémultipliée d'une image transparente :
    // elle l'est ici sur place.
    if (image.hasAlphaChannel())
        image.convertTo(image.depth() > 32 ? QImage::Format_RGBA64_Premultiplied
                                           : QImage::Format_ARGB32_Premultiplied);
    // En réduction, la transformation lisse de Qt fait la moyenne des pixels couverts.
    return image.scaled(taille, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace Ajustement
