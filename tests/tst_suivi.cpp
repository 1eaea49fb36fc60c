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
};

namespace {

struct TVu
{
    QMutex verrou;
    QByteArrayList derniere;
    int fois = 0;

    QByteArrayList Liste()
    {
        QMutexLocker garde(&verrou);
        return derniere;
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
    TSuivi suivi(
        r, {},
        [&vu](std::vector<QByteArray> chemins) {
            QMutexLocker garde(&vu.verrou);
            vu.derniere = QByteArrayList(chemins.begin(), chemins.end());
            std::sort(vu.derniere.begin(), vu.derniere.end());
            ++vu.fois;
        },
        guet);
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

QTEST_GUILESS_MAIN(TstSuivi)
#include "tst_suivi.moc"
