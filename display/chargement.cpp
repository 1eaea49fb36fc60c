#include "chargement.h"

#include "bitmap/decodeur.h"
#include "platform/erreurs.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Le texte après le dernier point du nom de fichier.
QByteArray Extension(const QByteArray &chemin)
{
    const QByteArray nom = chemin.mid(chemin.lastIndexOf('/') + 1);
    const qsizetype point = nom.lastIndexOf('.');
    return point < 0 ? QByteArray() : nom.mid(point + 1).toLower();
}

// Confie un fichier ordinaire au décodeur, qui le lit par blocs ; un tube ou un périphérique
// n'est jamais lu. Une image nulle pour tout échec.
QImage Decode(const QByteArray &chemin, QImage (*decodeur)(QIODevice &))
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

} // namespace

QImage LitImage(const QByteArray &chemin)
{
    QImage image;
    if (Extension(chemin) == "bmp")
        image = Decode(chemin, Bitmap::Decode);
    if (image.isNull())
        throw Plateforme::Erreur(QStringLiteral("Impossible de lire l'image ") +
                                 QFile::decodeName(chemin));
    return image;
}
