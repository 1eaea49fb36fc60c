/*
 * Builds a file tree for tests under a temporary root and empties it afterwards. The constructor
 * notes the root and the current folder, and the destructor returns to that folder before
 * deleting, since a test may have moved into the tree. Names are handled as raw bytes and passed
 * to system calls, so they need not be valid text. Bitmap encodes its image in memory and leaves
 * the writing to Fichier, which creates the parent folders first.
 */
#include "bacasable.h"

#include "echantillons/mire.h"
#include "platform/dossiers.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Vide un dossier, relativement à son descripteur : ni les noms qui ne sont pas de
// l'UTF-8, ni les arbres plus profonds que la limite des chemins ne l'arrêtent. Un
// dossier sans droits les reçoit d'abord.
void Vide(int dossier)
{
    // closedir also closes the descriptor given to fdopendir; the duplicate leaves dossier open
    // for the calls below.
    DIR *d = fdopendir(dup(dossier));
    if (!d)
        return;
    // Names are copied first, so that deletions do not disturb the reading and the stream is
    // closed before going down a level.
    std::vector<std::pair<QByteArray, bool>> entrees;
    while (const dirent *e = readdir(d))
        if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
            entrees.emplace_back(e->d_name, e->d_type == DT_DIR);
    closedir(d);
    for (const auto &[nom, estDossier] : entrees) {
        if (estDossier) {
            // Un échec ici se voit à l'ouverture qui suit.
            [[maybe_unused]] const int rendu = fchmodat(dossier, nom.constData(), 0755, 0);
            // A symbolic link is not listed as DT_DIR, so it is unlinked rather than entered;
            // O_NOFOLLOW refuses one here as well.
            const int sous = openat(dossier, nom.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (sous >= 0) {
                Vide(sous);
                close(sous);
            }
        }
        unlinkat(dossier, nom.constData(), estDossier ? AT_REMOVEDIR : 0);
    }
}
} // namespace

TBacASable::TBacASable()
    : racine(QFile::encodeName(temporaire.path())), dossierInitial(Plateforme::DossierCourant())
{
}

TBacASable::~TBacASable()
{
    Plateforme::ChangeDossier(dossierInitial);
    const int fd = open(racine.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        Vide(fd);
        close(fd);
    }
}

void TBacASable::Dossier(const QByteArray &relatif)
{
    QByteArray chemin = racine;
    for (const QByteArray &morceau : relatif.split('/')) {
        chemin += '/' + morceau;
        // The result is not checked, because a level may already exist: a/b makes a, then a/b.
        mkdir(chemin.constData(), 0755);
    }
}

void TBacASable::Fichier(const QByteArray &relatif, const QByteArray &contenu)
{
    const qsizetype barre = relatif.lastIndexOf('/');
    if (barre > 0)
        Dossier(relatif.left(barre));
    const QByteArray chemin = Chemin(relatif);
    const int fd = open(chemin.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, chemin.constData());
    QCOMPARE(write(fd, contenu.constData(), static_cast<size_t>(contenu.size())), contenu.size());
    close(fd);
}

void TBacASable::Bitmap(const QByteArray &relatif, QSize taille)
{
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QVERIFY(Mire(taille.width(), taille.height()).save(&tampon, "BMP"));
    Fichier(relatif, octets);
}

void TBacASable::Lien(const QByteArray &cible, const QByteArray &relatif)
{
    QCOMPARE(symlink(cible.constData(), Chemin(relatif).constData()), 0);
}

void TBacASable::ArbreProfond(int niveaux)
{
    // Each level is made and entered by its short relative name, so the depth can go past the
    // limit on path length.
    QCOMPARE(chdir(racine.constData()), 0);
    for (int i = 0; i < niveaux; ++i) {
        QCOMPARE(mkdir("d", 0755), 0);
        QCOMPARE(chdir("d"), 0);
    }
    QCOMPARE(close(creat("fond.bmp", 0644)), 0);
    QCOMPARE(Plateforme::ChangeDossier(dossierInitial), 0);
}

void Debloque(const QByteArray &chemin)
{
    // On a FIFO, this brief opening for writing releases a reader blocked in its own open; with no
    // reader, O_NONBLOCK makes it fail at once instead of waiting.
    const int fd = open(chemin.constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        close(fd);
}
