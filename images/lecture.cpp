#include "lecture.h"

#include "bitmap/decodeur.h"
#include "images/ajustement.h"
#include "images/photos.h"
#include "platform/erreurs.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Une photo se lit en entière avant d'être confiée à son lecteur : elle a une borne.
constexpr qint64 TailleFichierMax = 1LL << 30;

// Le texte après le dernier point du nom de fichier.
QByteArray Extension(const QByteArray &chemin)
{
    const QByteArray nom = chemin.mid(chemin.lastIndexOf('/') + 1);
    const qsizetype point = nom.lastIndexOf('.');
    return point < 0 ? QByteArray() : nom.mid(point + 1).toLower();
}

// Confie un fichier ordinaire au décodeur ; un tube ou un périphérique n'est jamais lu.
// Une image nulle pour tout échec.
template <typename Decodeur> QImage Decode(const QByteArray &chemin, Decodeur decodeur)
{
    const int fd = open(chemin.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QImage image;
    struct stat etat;
    QFile fichier;
    if (fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode) &&
        fichier.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        image = decodeur(fichier);
    fichier.close();
    close(fd);
    return image;
}

// Les autres formats ont les lecteurs de Qt, choisis eux aussi par l'extension.
QImage LitPhoto(const QByteArray &chemin, const QByteArray &format, QSize cadre)
{
    return Decode(chemin, [&](QIODevice &fichier) {
        const QByteArray octets = fichier.read(TailleFichierMax + 1);
        return octets.size() <= TailleFichierMax ? Photos::Lit(octets, format, cadre) : QImage();
    });
}

} // namespace

QImage LitImage(const QByteArray &chemin, const TLecture &lecture)
{
    const QByteArray extension = Extension(chemin);
    const QByteArray format = lecture.TousFormats ? Photos::Format(extension) : QByteArray();
    QImage image;
    if (!format.isEmpty())
        image = LitPhoto(chemin, format, lecture.Cadre);
    else if (extension == "bmp")
        image = Decode(chemin, Bitmap::Decode);
    if (image.isNull())
        throw Plateforme::Erreur(QStringLiteral("Impossible de lire l'image ") +
                                 QFile::decodeName(chemin));
    image = Ajustement::Ajuste(image, lecture.Cadre);
    // En mode photo, une image transparente (logo, GIF) se pose sur la couleur de la fenêtre.
    if (lecture.TousFormats && image.hasAlphaChannel())
        image = Photos::SurFond(image, lecture.Fond);
    return image;
}
