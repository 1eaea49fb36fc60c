#include "catalogue/suivi.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

// --watch : la liste vue par le suivi après chaque changement de l'arbre, avec inotify et
// par le seul reparcours de secours.
class TstSuivi : public QObject
{
    Q_OBJECT
private slots:
    void suit_data();
    void suit();
    void ecrituresEnCours();
    void partiesDitesAussitot();
    void racineAttendue_data();
    void racineAttendue();
    void neuvesDansLOrdreDArrivee();
    void dossierRemplace();
};

namespace {

struct TVu
{
    QMutex verrou;
    QByteArrayList derniere;
    QList<QByteArrayList> toutes;
    QList<QByteArrayList> neuves; // celles de chaque liste, dans leur ordre
    int fois = 0;

    QByteArrayList Liste()
    {
        QMutexLocker garde(&verrou);
        return derniere;
    }
    QList<QByteArrayList> Toutes()
    {
        QMutexLocker garde(&verrou);
        return toutes;
    }
    QList<QByteArrayList> Neuves()
    {
        QMutexLocker garde(&verrou);
        return neuves;
    }
    TSuivi::TChange Change()
    {
        return [this](std::vector<QByteArray> chemins, std::vector<QByteArray> venues) {
            QMutexLocker garde(&verrou);
            derniere = QByteArrayList(chemins.begin(), chemins.end());
            std::sort(derniere.begin(), derniere.end());
            toutes.append(derniere);
            neuves.append(QByteArrayList(venues.begin(), venues.end()));
            ++fois;
        };
    }
};

void Cree(const QString &chemin)
{
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

void TstSuivi::suit_data()
{
    QTest::addColumn<bool>("guet");
    QTest::newRow("inotify") << true;
    QTest::newRow("reparcours de secours") << false;
}

void TstSuivi::suit()
{
    QFETCH(bool, guet);
    QTemporaryDir tmp;
    const QString racine = QDir(tmp.path()).canonicalPath() + QStringLiteral("/photos");
    QVERIFY(QDir().mkpath(racine + QStringLiteral("/sous")));
    Cree(racine + QStringLiteral("/a.bmp"));
    Cree(racine + QStringLiteral("/sous/b.bmp"));
    TVu vu;
    const QByteArray r = QFile::encodeName(racine);
    TSuivi suivi(r, {}, vu.Change(), {}, guet);
    const int delai = guet ? 5000 : 15000;
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste(), QByteArrayList({r + "/a.bmp", r + "/sous/b.bmp"}), delai);
    // Un nouveau dossier et son image, une image qui n'en est pas une.
    QVERIFY(QDir().mkpath(racine + QStringLiteral("/neuf")));
    Cree(racine + QStringLiteral("/neuf/c.bmp"));
    Cree(racine + QStringLiteral("/texte.txt"));
    QTRY_COMPARE_WITH_TIMEOUT(
        vu.Liste(), QByteArrayList({r + "/a.bmp", r + "/neuf/c.bmp", r + "/sous/b.bmp"}), delai);
    // Une image dans le dossier neuf, guetté depuis peu.
    Cree(racine + QStringLiteral("/neuf/d.bmp"));
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste().size(), 4, delai);
    // Un dossier qui s'en va emporte ses images ; la racine, toutes.
    QVERIFY(QDir(racine + QStringLiteral("/sous")).removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(
        vu.Liste(), QByteArrayList({r + "/a.bmp", r + "/neuf/c.bmp", r + "/neuf/d.bmp"}), delai);
    QVERIFY(QDir(racine).removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste(), QByteArrayList(), delai);
}

// Un fichier encore ouvert en écriture reste hors de la liste, quel que soit le temps de sa
// copie ; refermé, il y entre, neuf. Réécrit, il est neuf de nouveau dans la même liste. Un
// lien n'attend rien.
void TstSuivi::ecrituresEnCours()
{
    QTemporaryDir tmp;
    const QString racine = QDir(tmp.path()).canonicalPath();
    const QByteArray r = QFile::encodeName(racine);
    Cree(racine + QStringLiteral("/a.bmp"));
    TVu vu;
    TSuivi suivi(r, {}, vu.Change());
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste(), QByteArrayList({r + "/a.bmp"}), 5000);
    QFile copie(racine + QStringLiteral("/copie.bmp"));
    QVERIFY(copie.open(QIODevice::WriteOnly));
    QVERIFY(copie.write("BM une moitié") > 0 && copie.flush());
    // Un parcours fait après le début de la copie : l'image venue ensuite y est, pas la copie.
    Cree(racine + QStringLiteral("/b.bmp"));
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste(), QByteArrayList({r + "/a.bmp", r + "/b.bmp"}), 5000);
    QVERIFY(copie.write(" et l'autre") > 0);
    copie.close();
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste(),
                              QByteArrayList({r + "/a.bmp", r + "/b.bmp", r + "/copie.bmp"}), 5000);

    QCOMPARE(vu.Neuves().last(), QByteArrayList({r + "/copie.bmp"}));

    const qsizetype avant = vu.Toutes().size();
    Cree(racine + QStringLiteral("/a.bmp"));
    QTRY_COMPARE_WITH_TIMEOUT(vu.Toutes().size(), avant + 1, 5000);
    QCOMPARE(vu.Neuves().last(), QByteArrayList({r + "/a.bmp"}));
    QCOMPARE(vu.Liste(), QByteArrayList({r + "/a.bmp", r + "/b.bmp", r + "/copie.bmp"}));
    // Un lien, créé d'un coup, entre tout de suite.
    QVERIFY(QFile::link(racine + QStringLiteral("/b.bmp"), racine + QStringLiteral("/lien.bmp")));
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste().size(), 4, 5000);
}

// Une image effacée ou déplacée hors de l'arbre est dite dès l'effacement, avant sa liste ;
// un fichier qui n'est pas une image, jamais.
void TstSuivi::partiesDitesAussitot()
{
    QTemporaryDir tmp;
    const QString racine = QDir(tmp.path()).canonicalPath() + QStringLiteral("/photos");
    QVERIFY(QDir().mkpath(racine));
    const QByteArray r = QFile::encodeName(racine);
    for (const char *nom : {"/a.bmp", "/b.JPG", "/notes.txt"})
        Cree(racine + QLatin1String(nom));
    TVu vu;
    QMutex verrou;
    QByteArrayList parties;
    TSuivi suivi(r, {".jpg"}, vu.Change(), [&](const QByteArray &chemin) {
        QMutexLocker garde(&verrou);
        parties << chemin;
    });
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste().size(), 2, 5000);
    QVERIFY(QFile::remove(racine + QStringLiteral("/notes.txt")));
    QVERIFY(QFile::remove(racine + QStringLiteral("/a.bmp")));
    QVERIFY(
        QFile::rename(racine + QStringLiteral("/b.JPG"), tmp.path() + QStringLiteral("/b.JPG")));
    const auto lues = [&] {
        QMutexLocker garde(&verrou);
        return parties;
    };
    QTRY_COMPARE_WITH_TIMEOUT(lues(), QByteArrayList({r + "/a.bmp", r + "/b.JPG"}), 5000);
}

void TstSuivi::racineAttendue_data()
{
    suit_data();
}

// Une racine qui n'existe pas encore, ni son parent : la liste vient quand elle paraît.
// Effacée, la liste se vide ; refaite, elle revient, ses images neuves.
void TstSuivi::racineAttendue()
{
    QFETCH(bool, guet);
    QTemporaryDir tmp;
    const QString racine = QDir(tmp.path()).canonicalPath() + QStringLiteral("/cle/photos");
    const QByteArray r = QFile::encodeName(racine);
    TVu vu;
    TSuivi suivi(r, {}, vu.Change(), {}, guet);
    const int delai = guet ? 5000 : 15000;
    QVERIFY(QDir().mkpath(racine));
    Cree(racine + QStringLiteral("/a.bmp"));
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste(), QByteArrayList({r + "/a.bmp"}), delai);
    QVERIFY(QDir(tmp.path() + QStringLiteral("/cle")).removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste(), QByteArrayList(), delai);
    QVERIFY(QDir().mkpath(racine));
    Cree(racine + QStringLiteral("/a.bmp"));
    Cree(racine + QStringLiteral("/b.bmp"));
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste(), QByteArrayList({r + "/a.bmp", r + "/b.bmp"}), delai);
    QByteArrayList neuves = vu.Neuves().last();
    std::sort(neuves.begin(), neuves.end());
    QCOMPARE(neuves, QByteArrayList({r + "/a.bmp", r + "/b.bmp"}));
}

// Les neuves viennent dans l'ordre de leur arrivée, pas dans celui de la liste ; celles d'avant
// n'en sont pas, ni rien au premier parcours.
void TstSuivi::neuvesDansLOrdreDArrivee()
{
    QTemporaryDir tmp;
    const QString racine = QDir(tmp.path()).canonicalPath();
    const QByteArray r = QFile::encodeName(racine);
    Cree(racine + QStringLiteral("/m.bmp"));
    TVu vu;
    TSuivi suivi(r, {}, vu.Change());
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste(), QByteArrayList({r + "/m.bmp"}), 5000);
    QCOMPARE(vu.Neuves(), QList<QByteArrayList>({{}}));
    for (const char *nom : {"/z.bmp", "/a.bmp", "/k.bmp"})
        Cree(racine + QLatin1String(nom));
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste().size(), 4, 5000);
    QByteArrayList venues;
    for (const QByteArrayList &n : vu.Neuves())
        venues += n;
    QCOMPARE(venues, QByteArrayList({r + "/z.bmp", r + "/a.bmp", r + "/k.bmp"}));
}

// Un dossier effacé puis refait aussitôt, sous les mêmes noms : la liste n'a pas changé, mais
// ses images sont neuves (celles d'avant, parties, avaient pu être écartées).
void TstSuivi::dossierRemplace()
{
    QTemporaryDir tmp;
    const QString racine = QDir(tmp.path()).canonicalPath() + QStringLiteral("/photos");
    const QByteArray r = QFile::encodeName(racine);
    QVERIFY(QDir().mkpath(racine + QStringLiteral("/sous")));
    Cree(racine + QStringLiteral("/sous/a.bmp"));
    Cree(racine + QStringLiteral("/b.bmp"));
    TVu vu;
    TSuivi suivi(r, {}, vu.Change());
    QTRY_COMPARE_WITH_TIMEOUT(vu.Liste().size(), 2, 5000);
    const qsizetype avant = vu.Toutes().size();
    QVERIFY(QDir(racine + QStringLiteral("/sous")).removeRecursively());
    QVERIFY(QDir().mkpath(racine + QStringLiteral("/sous")));
    Cree(racine + QStringLiteral("/sous/a.bmp"));
    QTRY_VERIFY_WITH_TIMEOUT(vu.Toutes().size() > avant, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(vu.Neuves().last(), QByteArrayList({r + "/sous/a.bmp"}), 5000);
    QCOMPARE(vu.Liste(), QByteArrayList({r + "/b.bmp", r + "/sous/a.bmp"}));
}

QTEST_GUILESS_MAIN(TstSuivi)
#include "tst_suivi.moc"
