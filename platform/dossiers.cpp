#include "dossiers.h"

#include "erreurs.h"

#include <QString>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Plateforme {
namespace {

bool Classe(const struct stat &etat, bool lien, quint8 &attributs)
{
    if (S_ISREG(etat.st_mode)) {
        attributs = 0;
        return true;
    }
    if (S_ISDIR(etat.st_mode)) {
        // Un lien vers un dossier n'est pas parcouru : il pourrait boucler, et « .. »
        // ne ramènerait pas d'où l'on vient.
        attributs = lien ? Repertoire | LectureSeule : Repertoire;
        return true;
    }
    return false; // périphériques, tubes, prises : jamais listés, jamais ouverts
}

// Attributs d'une entrée ; faux quand elle ne doit pas être listée.
bool Attributs(DIR *dossier, const dirent *e, quint8 &attributs)
{
    if (e->d_type == DT_REG || e->d_type == DT_DIR) {
        attributs = e->d_type == DT_DIR ? Repertoire : 0;
        return true;
    }
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
        return false;
    struct stat etat;
    const int fd = dirfd(dossier);
    bool lien = e->d_type == DT_LNK;
    if (!lien) {
        if (fstatat(fd, e->d_name, &etat, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        lien = S_ISLNK(etat.st_mode);
    }
    if (lien && fstatat(fd, e->d_name, &etat, 0) != 0)
        return false; // lien mort ou boucle de liens
    return Classe(etat, lien, attributs);
}

} // namespace

int ChangeDossier(const QByteArray &chemin)
{
    if (chemin.isEmpty())
        return 0;
    return chdir(chemin.constData()) == 0 ? 0 : errno;
}

int EntreSousDossier(const QByteArray &nom)
{
#ifdef O_PATH
    constexpr int mode = O_PATH; // le droit de lire le dossier n'est pas nécessaire
#else
    constexpr int mode = O_RDONLY;
#endif
    const int fd = open(nom.constData(), mode | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int resultat = fchdir(fd) == 0 ? 0 : errno;
    close(fd);
    return resultat;
}

void ChangeDossierParent()
{
    if (chdir("..") != 0)
        throw Erreur(QStringLiteral("Erreur d'entrée-sortie %1").arg(errno));
}

QByteArray DossierCourant()
{
    QByteArray tampon(4096, Qt::Uninitialized);
    while (getcwd(tampon.data(), static_cast<size_t>(tampon.size())) == nullptr) {
        if (errno != ERANGE)
            return {};
        tampon.resize(tampon.size() * 2);
    }
    tampon.truncate(static_cast<qsizetype>(std::strlen(tampon.constData())));
    return tampon;
}

bool ListeDossier(std::vector<EntreeListe> &entrees)
{
    entrees.clear();
    DIR *dossier = opendir(".");
    if (!dossier)
        return false;
    while (const dirent *e = readdir(dossier)) {
        if (e->d_name[0] == '.')
            continue; // « . », « .. » et les noms cachés
        quint8 attributs = 0;
        if (Attributs(dossier, e, attributs))
            entrees.push_back({QByteArray(e->d_name), attributs});
    }
    closedir(dossier);
    return true;
}

} // namespace Plateforme
