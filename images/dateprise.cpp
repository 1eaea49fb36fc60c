#include "dateprise.h"

#include "images/exif/date.h"
#include "images/formats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<qint64> DatePrise(const QByteArray &chemin)
{
    const int fd = open(chemin.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    std::optional<qint64> date;
    struct stat etat;
    if (fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode)) {
        const Exif::TDescripteur descripteur(fd, quint64(etat.st_size));
        const Exif::TZone fichier(descripteur);
        const Photos::TFormat *format = Photos::FormatDe(fichier);
        if (format && format->Dates) {
            Exif::TDates dates;
            format->Dates(fichier, dates);
            date = dates.Instant();
        }
    }
    close(fd);
    return date;
}

qint64 DatePriseOuFichier(const QByteArray &chemin)
{
    if (const auto date = DatePrise(chemin))
        return *date;
    struct stat etat;
    return stat(chemin.constData(), &etat) == 0 ? qint64(etat.st_mtim.tv_sec) : 0;
}
