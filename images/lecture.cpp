#include "lecture.h"

#include "bitmap/decodeur.h"
#include "images/ajustement.h"
#include "images/couleurs.h"
#include "images/formats.h"
#include "images/photos.h"
#include "platform/erreurs.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Un lecteur peut vouloir tout le fichier en mémoire (celui de WebP) : une photo a une borne,
// jugée sur sa taille avant d'en rien lire.
constexpr qint64 TailleFichierMax = 1LL << 30;

// Le texte après le dernier point du nom de fichier.
QByteArray Extension(const QByteArray &chemin)
{
    const QByteArray nom = chemin.mid(chemin.lastIndexOf('/') + 1);
    const qsizetype point = nom.lastIndexOf('.');
    return point < 0 ? QByteArray() : nom.mid(point + 1).toLower();
}

// Un fichier ordinaire ouvert en lecture, sa taille prise à l'ouverture ; un tube ou un
// périphérique n'est jamais lu.
class TFichier
{
public:
    explicit TFichier(const QByteArray &chemin)
        : fd(open(chemin.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        struct stat etat;
        if (fd >= 0 && fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode)) {
            taille = etat.st_size;
            ouvert = fichier.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                                  QFileDevice::DontCloseHandle);
        }
    }
    ~TFichier()
    {
        fichier.close();
        if (fd >= 0)
            close(fd);
    }
    TFichier(const TFichier &) = delete;
    TFichier &operator=(const TFichier &) = delete;

    bool Ouvert() const { return ouvert; }
    qint64 Taille() const { return taille; }
    QFile &Fichier() { return fichier; }

private:
    const int fd;
    QFile fichier;
    qint64 taille = 0;
    bool ouvert = false;
};

// Le lecteur est choisi par la signature du fichier ; puis une seule réduction, les couleurs
// ramenées à sRGB, et ce qui est transparent posé sur la couleur de la fenêtre.
QImage LitPhoto(TFichier &fichier, const TLecture &lecture)
{
    if (!fichier.Ouvert() || fichier.Taille() > TailleFichierMax)
        return {};
    const QByteArray tete = fichier.Fichier().read(Photos::TeteMax);
    const Photos::TFormat *format = Photos::FormatDe(tete);
    if (!format || !fichier.Fichier().seek(0))
        return {};
    QImage image = format->Lit(fichier.Fichier(), lecture.Cadre);
    if (image.isNull())
        return {};
    const QColorSpace espace = Photos::EspaceAConvertir(image);
    image = Ajustement::Ajuste(std::move(image), lecture.Cadre);
    if (espace.isValid())
        Photos::EnSrgb(image, espace);
    return Photos::SurFond(std::move(image), lecture.Fond);
}

// Sans le mode photo, seul le bitmap est connu, à son extension, lu par notre décodeur.
QImage LitBitmap(const QByteArray &chemin, QSize cadre)
{
    if (Extension(chemin) != "bmp")
        return {};
    TFichier fichier(chemin);
    if (!fichier.Ouvert())
        return {};
    return Ajustement::Ajuste(Bitmap::Decode(fichier.Fichier()), cadre);
}

} // namespace

QImage LitImage(const QByteArray &chemin, const TLecture &lecture)
{
    QImage image;
    if (lecture.TousFormats) {
        TFichier fichier(chemin);
        image = LitPhoto(fichier, lecture);
    } else {
        image = LitBitmap(chemin, lecture.Cadre);
    }
    if (image.isNull())
        throw Plateforme::Erreur(QStringLiteral("Impossible de lire l'image ") +
                                 QFile::decodeName(chemin));
    return image;
}
