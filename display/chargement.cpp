/*
 * Turns a path into a decoded image, or throws. The extension picks the route: a format known to
 * Photos when mode.TousFormats is set, otherwise the bitmap. Both routes first load the whole file
 * into memory, so the bytes that are checked are the bytes that get decoded, and a bitmap must
 * pass ControleBmp::BitmapComplet before Qt's reader sees it.
 */
#include "chargement.h"

#include "display/ajustement.h"
#include "display/controlebmp.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 TailleFichierMax = 1LL << 30;

// Le texte après le dernier point du nom de fichier.
QByteArray Extension(const QByteArray &chemin)
{
    // Directories are cut off first, so a dot in one of them is not taken for an extension:
    // a.b/photo gives nothing, a.b/photo.BMP gives bmp.
    const QByteArray nom = chemin.mid(chemin.lastIndexOf('/') + 1);
    const qsizetype point = nom.lastIndexOf('.');
    return point < 0 ? QByteArray() : nom.mid(point + 1).toLower();
}

// Lit un fichier ordinaire en entier ; un tube ou un périphérique n'est jamais lu.
bool LitFichier(const QByteArray &chemin, QByteArray &octets)
{
    // O_NONBLOCK keeps open from hanging on a pipe that has no writer; fstat then judges the very
    // file already open.
    const int fd = open(chemin.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat etat;
    bool lu = fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode) && etat.st_size <= TailleFichierMax;
    if (lu) {
        octets.resize(static_cast<qsizetype>(etat.st_size));
        qsizetype total = 0;
        while (total < octets.size()) {
            const ssize_t n =
                read(fd, octets.data() + total, static_cast<size_t>(octets.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the file has shrunk since fstat: total stays short and the read fails.
            if (n <= 0)
                break;
            total += n;
        }
        lu = total == octets.size();
    }
    close(fd);
    return lu;
}

} // namespace

QImage LitImage(const QByteArray &chemin, const TModePhoto &mode)
{
    const Plateforme::Erreur illisible(QStringLiteral("Impossible de lire l'image ") +
                                       QFile::decodeName(chemin));
    const QSize cadre = mode.Ajuste ? Plateforme::TailleEcran() : QSize();
    QByteArray octets;
    // Les autres formats ont leurs lecteurs, choisis eux aussi par l'extension.
    if (const QByteArray format =
            mode.TousFormats ? Photos::Format(Extension(chemin)) : QByteArray();
        !format.isEmpty()) {
        const QImage photo =
            LitFichier(chemin, octets) ? Photos::Lit(octets, format, cadre) : QImage();
        if (photo.isNull())
            throw illisible;
        return photo;
    }
    if (Extension(chemin) != "bmp" || !LitFichier(chemin, octets) ||
        !ControleBmp::BitmapComplet(octets))
        throw illisible;
    // The buffer reads octets in place, so octets must stay alive and unchanged until decoding
    // ends.
    QBuffer tampon(&octets);
    tampon.open(QIODevice::ReadOnly);
    QImageReader lecteur(&tampon, "bmp");
    lecteur.setAutoDetectImageFormat(false);
    // The limit is in mebibytes: 128 × 1024 × 1024 pixels of 4 bytes give 512.
    lecteur.setAllocationLimit(static_cast<int>(ControleBmp::PixelsMax * 4 / (1024 * 1024)));
    QImage image;
    if (!lecteur.read(&image) || image.isNull())
        throw illisible;
    return mode.Ajuste ? Ajustement::Ajuste(image, cadre) : image;
}
