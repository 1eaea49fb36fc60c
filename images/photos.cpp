#include "photos.h"

#include "bitmap/limites.h"
#include "images/ajustement.h"
#include "images/formats.h"
#include "images/structures.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <mutex>

namespace Photos {
namespace {

// La limite d'allocation des lecteurs de Qt est une seule pour tout le processus : posée
// une fois, à la hauteur de nos bornes (128 Mi pixels de 16 bits par canal, 8 octets).
void PoseLimiteAllocation()
{
    static std::once_flag posee;
    std::call_once(posee, [] {
        QImageReader::setAllocationLimit(static_cast<int>(Bitmap::PixelsMax * 8 / (1024 * 1024)));
    });
}

// La plus forte réduction que le décodeur JPEG sait faire seul (1/2, 1/4, 1/8) sans
// descendre sous la taille visée ; la réduction lisse finit le travail.
int ReductionJpeg(QSize stockee, QSize visee)
{
    for (int d : {8, 4, 2})
        if (stockee.width() / d >= visee.width() && stockee.height() / d >= visee.height())
            return d;
    return 1;
}

} // namespace

bool TailleAdmise(QSize taille)
{
    return taille.width() >= 1 && taille.height() >= 1 && taille.width() <= Bitmap::CoteMax &&
           taille.height() <= Bitmap::CoteMax &&
           qint64(taille.width()) * taille.height() <= Bitmap::PixelsMax;
}

bool Complete(const QByteArray &octets, const QByteArray &format)
{
    QBuffer tampon;
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    TFlux flux(tampon);
    if (format == "jpeg")
        return JpegComplet(flux);
    TPremiereImage premiere;
    if (format == "gif")
        return PremiereImageGif(flux, premiere);
    return true;
}

QImage LitParQt(QIODevice &source, const QByteArray &format, QSize cadre)
{
    PoseLimiteAllocation();
    QImageReader lecteur(&source, format);
    lecteur.setAutoDetectImageFormat(false);
    lecteur.setAutoTransform(true);
    // La taille annoncée, avant tout décodage ; l'image lue devra l'avoir.
    const QSize annoncee = lecteur.size();
    if (!TailleAdmise(annoncee))
        return {};
    // L'orientation s'applique après la réduction : la taille demandée est celle d'avant.
    const bool tournee = lecteur.transformation() & QImageIOHandler::TransformationRotate90;
    QSize attendue = annoncee;
    if (!cadre.isEmpty() && format == "jpeg") {
        const QSize visee =
            Ajustement::TailleAjustee(tournee ? annoncee.transposed() : annoncee, cadre);
        const int d = ReductionJpeg(annoncee, tournee ? visee.transposed() : visee);
        if (d > 1) {
            // Le décodeur rend ⌈côté / d⌉ pixels, que Qt rééchantillonnerait encore vers la
            // taille demandée : il coupe plutôt les derniers (moins d'un pixel réduit).
            attendue = QSize(annoncee.width() / d, annoncee.height() / d);
            lecteur.setClipRect(QRect(QPoint(0, 0), attendue * d));
            lecteur.setScaledSize(attendue);
        }
    }
    QImage image;
    if (!lecteur.read(&image) || image.size() != (tournee ? attendue.transposed() : attendue))
        return {};
    return image;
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
    resultat.fill(Qt::transparent);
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
            const auto canal = [=](int c, int fc) {
                // Premultiplied channels already include alpha, hence 255 in its place; 127 rounds
                // to nearest. Straight red 200 at alpha 128 on white: (25600 + 32385 + 127) / 255
                // = 227.
                return ((premultipliee ? 255 * c : a * c) + fc * reste + 127) / 255;
            };
            ligne[x] = qRgb(canal(qRed(p), qRed(f)), canal(qGreen(p), qGreen(f)),
                            canal(qBlue(p), qBlue(f)));
        }
    }
    // qRgb wrote alpha 255 everywhere, so relabelling the format needs no conversion.
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

QImage LitPng(QIODevice &fichier, QSize)
{
    return LitParQt(fichier, "png");
}

QImage LitTiff(QIODevice &fichier, QSize)
{
    return LitParQt(fichier, "tiff");
}

} // namespace Photos
