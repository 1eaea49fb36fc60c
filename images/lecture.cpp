#include "lecture.h"

#include "bitmap/decodeur.h"
#include "images/commun/ajustement.h"
#include "images/commun/couleurs.h"
#include "images/commun/refus.h"
#include "images/commun/silence.h"
#include "images/commun/source.h"
#include "images/commun/toile.h"
#include "images/exif/zone.h"
#include "images/formats.h"
#include "platform/erreurs.h"
#include "platform/langue.h"
#include "platform/noms.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Une photo a une borne, jugée sur la taille de son fichier avant d'en rien lire.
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
        if (fd < 0) {
            Photos::Refuse(errno == ENOENT ? Photos::TRefus::Introuvable
                                           : Photos::TRefus::Inaccessible);
            return;
        }
        struct stat etat;
        if (fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode)) {
            taille = etat.st_size;
            ouvert = fichier.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                                  QFileDevice::DontCloseHandle);
        }
        if (!ouvert)
            Photos::Refuse(Photos::TRefus::Inaccessible);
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

// Avant la conversion des couleurs, une image en couleurs qui n'est pas déjà de 32 ou 64 bits
// prend le format que le fond voudra : Qt la convertirait aller et retour.
void En32Bits(QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return;
    default:
        break;
    }
    const auto modele = image.pixelFormat().colorModel();
    if (image.depth() <= 32 && (modele == QPixelFormat::RGB || modele == QPixelFormat::BGR))
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Le lecteur est choisi par la signature du fichier, et décode sous l'échéance ; puis une seule
// réduction, les couleurs ramenées à sRGB, et ce qui est transparent posé sur la couleur de la
// fenêtre, chaque fois sur place quand le format le permet.
QImage LitPhoto(TFichier &fichier, const TLecture &lecture)
{
    using Photos::TRefus;
    if (!fichier.Ouvert())
        return {};
    if (fichier.Taille() == 0 || fichier.Taille() > TailleFichierMax) {
        Photos::Refuse(fichier.Taille() == 0 ? TRefus::Vide : TRefus::FichierTropGros);
        return {};
    }
    const Photos::TDemande demande{
        lecture.Cadre, Photos::TEcheance(lecture.Delai, lecture.Annulation), lecture.Ecran};
    const Exif::TAppareil appareil(fichier.Fichier());
    const Photos::TFormat *format = Photos::FormatDe(Exif::TZone(appareil));
    if (!format) {
        Photos::Refuse(TRefus::Format);
        return {};
    }
    if (!fichier.Fichier().seek(0))
        return {};
    Photos::TaitLesBibliotheques();
    // Tout lecteur lit par une source : elle dit quand il voudrait lire au-delà de la fin.
    Photos::TSource source(fichier.Fichier());
    QImage image = format->Lit(source, demande);
    // Ce que le décodeur a rendu (plans YCbCr, coefficients, tampons) retourne au système
    // avant que la suite n'alloue : malloc garderait sinon les pages du milieu de son tas.
    malloc_trim(0);
    if (image.isNull()) {
        // Ce qui a échoué passé l'échéance a échoué par elle.
        if (demande.Echeance.Depassee())
            Photos::ImposeRefus(TRefus::TropLong);
        return {};
    }
    const QColorSpace espace = Photos::EspaceAConvertir(image);
    image = Ajustement::Ajuste(std::move(image), lecture.Cadre);
    if (espace.isValid()) {
        En32Bits(image);
        Photos::EnSrgb(image, espace);
    }
    return Photos::SurFond(std::move(image), lecture.Fond);
}

// Sans le mode photo, seul le bitmap est connu, à son extension, lu par notre décodeur.
QImage LitSansModePhoto(const QByteArray &chemin, QSize cadre)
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
    Photos::OublieRefus();
    if (lecture.TousFormats) {
        TFichier fichier(chemin);
        image = LitPhoto(fichier, lecture);
    } else {
        image = LitSansModePhoto(chemin, lecture.Cadre);
    }
    if (!image.isNull())
        return image;
    const QString message = Plateforme::Traduit("Lecture", "Impossible de lire l'image %1")
                                .arg(Plateforme::NomEnTexte(chemin));
    if (!lecture.TousFormats)
        throw Plateforme::Erreur(message);
    throw Plateforme::Erreur(message, Photos::TexteDuRefus(Photos::RefusRetenu()));
}
