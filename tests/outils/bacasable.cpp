#include "bacasable.h"

#include "display/mire.h"
#include "platform/dossiers.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Un dossier sans droits empêcherait le ménage : on les rend avant.
void RendAccessible(const QByteArray &dossier)
{
    chmod(dossier.constData(), 0755);
    DIR *d = opendir(dossier.constData());
    if (!d)
        return;
    while (const dirent *e = readdir(d))
        if (e->d_type == DT_DIR && e->d_name[0] != '.')
            RendAccessible(dossier + '/' + e->d_name);
    closedir(d);
}
} // namespace

TBacASable::TBacASable()
    : racine(QFile::encodeName(temporaire.path())), dossierInitial(Plateforme::DossierCourant())
{
}

TBacASable::~TBacASable()
{
    Plateforme::ChangeDossier(dossierInitial);
    RendAccessible(racine);
}

void TBacASable::Dossier(const QByteArray &relatif)
{
    QByteArray chemin = racine;
    for (const QByteArray &morceau : relatif.split('/')) {
        chemin += '/' + morceau;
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
