#include "photos.h"

#include "bitmap/limites.h"
#include "images/ajustement.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <cstring>

namespace Photos {
namespace {

quint8 Octet(const QByteArray &octets, qsizetype i)
{
    return static_cast<quint8>(octets[i]);
}

bool EstRst(quint8 marqueur)
{
    return marqueur >= 0xD0 && marqueur <= 0xD7;
}

// Après un segment SOS : les données codées, où 0xFF n'est suivi que de 0 (octet doublé),
// d'un marqueur RST ou d'un remplissage. Rend la place du marqueur suivant, ou -1.
qsizetype FinDonneesCodees(const QByteArray &octets, qsizetype i)
{
    const char *debut = octets.constData();
    while (i + 1 < octets.size()) {
        const void *ff = std::memchr(debut + i, 0xFF, size_t(octets.size() - 1 - i));
        if (!ff)
            return -1;
        i = static_cast<const char *>(ff) - debut;
        const quint8 suivant = Octet(octets, i + 1);
        if (suivant != 0x00 && suivant != 0xFF && !EstRst(suivant))
            return i;
        ++i;
    }
    return -1;
}

// Segment par segment, longueurs bornées par le fichier, jusqu'au marqueur de fin (EOI).
// Une vignette EXIF est dans son segment APP1 : sa propre fin est sautée avec lui.
bool JpegComplet(const QByteArray &octets)
{
    const qsizetype n = octets.size();
    if (n < 4 || Octet(octets, 0) != 0xFF || Octet(octets, 1) != 0xD8)
        return false;
    qsizetype i = 2;
    while (i < n) {
        if (Octet(octets, i) != 0xFF) {
            ++i; // octets étrangers entre deux segments : la bibliothèque les saute aussi
            continue;
        }
        while (i < n && Octet(octets, i) == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const quint8 marqueur = Octet(octets, i++);
        if (marqueur == 0xD9)
            return true;
        if (marqueur == 0x01 || marqueur == 0xD8 || EstRst(marqueur))
            continue;
        if (i + 2 > n)
            return false;
        const qsizetype longueur = Octet(octets, i) << 8 | Octet(octets, i + 1);
        if (longueur < 2 || i + longueur > n)
            return false;
        i += longueur;
        if (marqueur == 0xDA) {
            i = FinDonneesCodees(octets, i);
            if (i < 0)
                return false;
        }
    }
    return false;
}

// Saute une suite de sous-blocs (longueur, données) jusqu'au bloc vide ; -1 si elle sort.
qsizetype SauteSousBlocs(const QByteArray &octets, qsizetype i)
{
    while (i < octets.size()) {
        const quint8 longueur = Octet(octets, i++);
        if (longueur == 0)
            return i;
        i += longueur;
    }
    return -1;
}

// Taille d'une table de couleurs annoncée par un octet de drapeaux.
qsizetype TableCouleurs(quint8 drapeaux)
{
    return drapeaux & 0x80 ? 3 * (qsizetype(2) << (drapeaux & 7)) : 0;
}

// En-tête, descripteur d'écran, extensions, puis la première image jusqu'à la fin de
// ses données ; ce qui suit (les autres images) n'est pas montré.
bool GifComplet(const QByteArray &octets)
{
    const qsizetype n = octets.size();
    if (n < 13 || (!octets.startsWith("GIF87a") && !octets.startsWith("GIF89a")))
        return false;
    qsizetype i = 13 + TableCouleurs(Octet(octets, 10));
    while (i >= 0 && i < n) {
        const quint8 bloc = Octet(octets, i++);
        if (bloc == 0x21) {
            i = i < n ? SauteSousBlocs(octets, i + 1) : -1;
        } else if (bloc == 0x2C) {
            if (i + 9 >= n)
                return false;
            i += 9 + TableCouleurs(Octet(octets, i + 8)) + 1; // + taille initiale du code LZW
            return i <= n && SauteSousBlocs(octets, i) > 0;
        } else {
            return false; // fin du fichier ou bloc inconnu avant toute image
        }
    }
    return false;
}

// La plus forte réduction que le décodeur JPEG sait faire seul (1/2, 1/4, 1/8) sans
// descendre sous la taille visée ; la réduction lisse finit le travail.
QSize ReductionJpeg(QSize stockee, QSize visee)
{
    for (int d : {8, 4, 2})
        if (stockee.width() / d >= visee.width() && stockee.height() / d >= visee.height())
            return stockee / d;
    return stockee;
}

} // namespace

QByteArray Format(const QByteArray &extension)
{
    if (extension == "jpg" || extension == "jpeg")
        return "jpeg";
    if (extension == "tif" || extension == "tiff")
        return "tiff";
    if (extension == "png" || extension == "gif" || extension == "webp")
        return extension;
    return {};
}

bool TailleAdmise(QSize taille)
{
    return taille.width() >= 1 && taille.height() >= 1 && taille.width() <= Bitmap::CoteMax &&
           taille.height() <= Bitmap::CoteMax &&
           qint64(taille.width()) * taille.height() <= Bitmap::PixelsMax;
}

bool Complete(const QByteArray &octets, const QByteArray &format)
{
    if (format == "jpeg")
        return JpegComplet(octets);
    if (format == "gif")
        return GifComplet(octets);
    return true;
}

QImage Lit(const QByteArray &octets, const QByteArray &format, QSize cadre)
{
    if (!Complete(octets, format))
        return {};
    QBuffer tampon;
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    QImageReader lecteur(&tampon, format);
    lecteur.setAutoDetectImageFormat(false);
    lecteur.setAutoTransform(true);
    lecteur.setAllocationLimit(static_cast<int>(Bitmap::PixelsMax * 4 / (1024 * 1024)));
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
        attendue = ReductionJpeg(annoncee, tournee ? visee.transposed() : visee);
        if (attendue != annoncee)
            lecteur.setScaledSize(attendue);
    }
    QImage image;
    if (!lecteur.read(&image) || image.size() != (tournee ? attendue.transposed() : attendue))
        return {};
    return image;
}

QImage SurFond(const QImage &image, const QColor &fond)
{
    QImage resultat(image.size(), QImage::Format_RGB32);
    resultat.fill(fond);
    QPainter peintre(&resultat);
    peintre.drawImage(0, 0, image);
    return resultat;
}

} // namespace Photos
