// Le dossier que rend le sélecteur du bureau : une URI venue d'un autre programme, dont seul
// un chemin de cette machine est pris, octet pour octet.
#include "platform/selecteur.h"

#include <QTest>

class TstSelecteur : public QObject
{
    Q_OBJECT

private slots:
    void cheminDUri_data();
    void cheminDUri();
};

void TstSelecteur::cheminDUri_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("prise");
    QTest::addColumn<QByteArray>("chemin");
    // Stands in the path column of the refused rows; cheminDUri never compares it, since it reads
    // chemin only when prise is true.
    const QByteArray rien;
    QTest::newRow("simple") << "file:///home/moi/Images" << true << QByteArray("/home/moi/Images");
    QTest::newRow("cette machine")
        << "file://localhost/srv/photos" << true << QByteArray("/srv/photos");
    // Decoding happens exactly once: %2525 becomes %25 and not a bare percent sign, and %23 gives
    // a # that belongs to the name instead of opening a fragment.
    QTest::newRow("espaces, pour-cent, dièse encodés")
        << "file:///tmp/Mes%20photos%20%2525%20%23un" << true
        << QByteArray("/tmp/Mes photos %25 #un");
    QTest::newRow("UTF-8 encodé") << "file:///tmp/%C3%89t%C3%A9" << true
                                  << QByteArray("/tmp/\xc3\x89t\xc3\xa9");
    // The expected literal is cut in two because a hex escape takes every hex digit that follows:
    // written in one piece, \xffb would swallow the b.
    QTest::newRow("octet hors UTF-8") << "file:///tmp/a%FFb" << true
                                      << QByteArray("/tmp/a\xff"
                                                    "b");
    QTest::newRow("retour à la ligne") << "file:///tmp/a%0Ab" << true << QByteArray("/tmp/a\nb");
    // A C string stops at its first zero byte, so this path would end up naming /tmp/a.
    QTest::newRow("octet nul") << "file:///tmp/a%00b" << false << rien;
    QTest::newRow("autre machine") << "file://ailleurs/home/moi" << false << rien;
    QTest::newRow("autre schéma") << "sftp://ailleurs/home/moi" << false << rien;
    QTest::newRow("http") << "http://example.org/photos" << false << rien;
    QTest::newRow("relatif") << "file:photos" << false << rien;
    QTest::newRow("vide") << "" << false << rien;
    QTest::newRow("sans chemin") << "file://" << false << rien;
    // A bare ? opens a query; the URI is refused whole, not shortened to /tmp/a.
    QTest::newRow("requête") << "file:///tmp/a?b=c" << false << rien;
    QTest::newRow("fragment") << "file:///tmp/a#b" << false << rien;
    QTest::newRow("encodage cassé") << "file:///tmp/a%ZZ" << false << rien;
}

void TstSelecteur::cheminDUri()
{
    QFETCH(QString, uri);
    QFETCH(bool, prise);
    QFETCH(QByteArray, chemin);
    const std::optional<QByteArray> lu = Plateforme::CheminDUri(uri);
    QCOMPARE(lu.has_value(), prise);
    // QCOMPARE leaves the function on a mismatch, so from here a true prise also means lu holds a
    // value.
    if (prise)
        QCOMPARE(*lu, chemin);
}

QTEST_GUILESS_MAIN(TstSelecteur)
#include "tst_selecteur.moc"
