/*
 * Finds when a photo was taken, falling back to the file's modification time where the caller
 * needs some date. DateDePrise does the reading: it picks the format from the open file and runs
 * that format's date reader, if it has one. The other functions take from its result either the
 * instant or the written time.
 */
#include "dateprise.h"

#include "images/formats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<qint64> DateDuFichier(const QByteArray &chemin)
{
    struct stat etat;
    if (stat(chemin.constData(), &etat) != 0)
        return std::nullopt;
    return qint64(etat.st_mtim.tv_sec);
}

} // namespace

std::optional<Exif::TDatePrise> DateDePrise(const QByteArray &chemin)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; fstat then lets only
    // regular files be read.
    const int fd = open(chemin.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    std::optional<Exif::TDatePrise> date;
    struct stat etat;
    if (fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode)) {
        const Exif::TDescripteur descripteur(fd, quint64(etat.st_size));
        const Exif::TZone fichier(descripteur);
        const Photos::TFormat *format = Photos::FormatDe(fichier);
        if (format && format->Dates) {
            Exif::TDates dates;
            format->Dates(fichier, dates);
            date = dates.Meilleure();
        }
    }
    close(fd);
    return date;
}

std::optional<qint64> DatePrise(const QByteArray &chemin)
{
    if (const auto date = DateDePrise(chemin))
        return date->Instant;
    return std::nullopt;
}

qint64 DatePriseOuFichier(const QByteArray &chemin)
{
    if (const auto date = DatePrise(chemin))
        return *date;
    return DateDuFichier(chemin).value_or(0);
}

QDateTime DateDeLegende(const QByteArray &chemin)
{
    if (const auto date = DateDePrise(chemin))
        return date->Ecrite;
    if (const auto fichier = DateDuFichier(chemin))
        return QDateTime::fromSecsSinceEpoch(*fichier);
    return {};
}
