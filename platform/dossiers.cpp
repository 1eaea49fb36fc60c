#include "dossiers.h"

#include "erreurs.h"

#include <QByteArrayList>
#include <QString>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#ifdef SYS_openat2
#include <linux/openat2.h>
#endif

namespace Plateforme {
namespace {

// Assez pour la plupart des dossiers en une lecture, la seconde ne faisant que dire la fin.
constexpr qsizetype TailleTampon = 64 * 1024;

GenreEntree GenreDuType(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return GenreEntree::Fichier;
    case DT_DIR:
        return GenreEntree::Dossier;
    case DT_LNK:
        return GenreEntree::Lien;
    case DT_UNKNOWN:
        return GenreEntree::Inconnu;
    default:
        return GenreEntree::Autre;
    }
}

// Où le noyau sait ouvrir sans traverser de lien (openat2), « chemin/. » fait d'une pierre
// deux coups : trouver « . » demande le droit de traverser le dossier.
std::atomic<bool> sansOpenat2 = false;

} // namespace

int OuvreDossier(int base, const char *chemin)
{
#ifdef SYS_openat2
    if (!sansOpenat2.load(std::memory_order_relaxed)) {
        char point[PATH_MAX];
        const size_t n = std::strlen(chemin);
        if (n + 3 > sizeof point) {
            errno = ENAMETOOLONG;
            return -1;
        }
        std::memcpy(point, chemin, n);
        std::memcpy(point + n, "/.", 3);
        open_how comment{};
        comment.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        comment.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = syscall(SYS_openat2, base, point, &comment, sizeof comment);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != E2BIG))
            return static_cast<int>(fd);
        sansOpenat2 = true; // noyau trop ancien, ou appel filtré
    }
#endif
    // Ailleurs : le dernier nom seul est gardé des liens, et la traversée se vérifie à part.
    const int fd = openat(base, chemin, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && faccessat(fd, ".", X_OK, AT_EACCESS) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int ChangeDossier(const QByteArray &chemin)
{
    if (chemin.isEmpty())
        return 0;
    return chdir(chemin.constData()) == 0 ? 0 : errno;
}

void ChangeDossierParent()
{
    if (chdir("..") != 0)
        throw Erreur(Traduit("Dossiers", "Erreur d'entrée-sortie %1").arg(errno));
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

QByteArray CheminReel(const QByteArray &chemin)
{
    QByteArray absolu = chemin.startsWith('/') ? chemin : DossierCourant();
    if (absolu.isEmpty())
        return {};
    if (!chemin.startsWith('/'))
        absolu += '/' + chemin;
    // Le plus long début qui existe, résolu ; la suite, nom à nom.
    QByteArrayList reste;
    for (;;) {
        if (char *reel = realpath(absolu.constData(), nullptr)) {
            absolu = reel;
            std::free(reel);
            break;
        }
        const qsizetype barre = absolu.lastIndexOf('/');
        if (barre < 0)
            return {};
        reste.prepend(absolu.mid(barre + 1));
        absolu.truncate(qMax<qsizetype>(barre, 1));
    }
    for (const QByteArray &nom : std::as_const(reste)) {
        if (nom.isEmpty() || nom == ".")
            continue;
        if (nom == "..")
            absolu.truncate(qMax<qsizetype>(absolu.lastIndexOf('/'), 1));
        else
            absolu += absolu.endsWith('/') ? nom : '/' + nom;
    }
    return absolu;
}

void FermeDossier(int dossier)
{
    close(dossier);
}

GenreEntree Examine(int dossier, const char *nom)
{
    struct stat etat;
    if (fstatat(dossier, nom, &etat, AT_SYMLINK_NOFOLLOW) != 0)
        return GenreEntree::Autre;
    if (S_ISDIR(etat.st_mode))
        return GenreEntree::Dossier;
    if (S_ISREG(etat.st_mode))
        return GenreEntree::Fichier;
    // Un lien compte pour ce qu'il désigne, s'il désigne un fichier.
    if (S_ISLNK(etat.st_mode) && fstatat(dossier, nom, &etat, 0) == 0 && S_ISREG(etat.st_mode))
        return GenreEntree::Fichier;
    return GenreEntree::Autre; // lien mort, boucle, lien vers un dossier, périphérique…
}

TLectureDossier::TLectureDossier() : tampon(new char[TailleTampon]) {}

TLectureDossier::~TLectureDossier() = default;

void TLectureDossier::Commence(int dossier)
{
    this->dossier = dossier;
    position = rempli = 0;
}

bool TLectureDossier::Remplit()
{
    const ssize_t lus = getdents64(dossier, tampon.get(), TailleTampon);
    if (lus <= 0)
        return false;
    position = 0;
    rempli = lus;
    return true;
}

bool TLectureDossier::Suivante(TEntree &entree)
{
    for (;;) {
        if (position >= rempli && !Remplit())
            return false;
        const auto *e = reinterpret_cast<const dirent64 *>(tampon.get() + position);
        position += e->d_reclen;
        if (e->d_name[0] == '.')
            continue; // « . », « .. » et les noms cachés
        const GenreEntree genre = GenreDuType(e->d_type);
        if (genre == GenreEntree::Autre)
            continue; // ni ouvert, ni listé
        entree = {e->d_name, static_cast<qsizetype>(std::strlen(e->d_name)), genre};
        return true;
    }
}

} // namespace Plateforme
