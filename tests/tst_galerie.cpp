#include "echantillons/paysage.h"
#include "outils/images.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// La galerie écrit une bande PNG valide dont la dernière vue est l'image finie.
class TstGalerie : public QObject
{
    Q_OBJECT
private slots:
    void bandeParEffet_data();
    void bandeParEffet();
    void effetInconnuRefuse();
};

void TstGalerie::bandeParEffet_data()
{
    QTest::addColumn<int>("effet");
    for (int effet : {1, 2, 16, 21, 26})
        QTest::addRow("effet %d", effet) << effet;
}

void TstGalerie::bandeParEffet()
{
    QFETCH(int, effet);
    QTemporaryDir dossier;
    QCOMPARE(QProcess::execute(QStringLiteral(GALERIE), {dossier.path(), QString::number(effet)}),
             0);
    const QImage bande(
        dossier.filePath(QStringLiteral("effet-%1.png").arg(effet, 2, 10, QChar('0'))), "PNG");
    QVERIFY(!bande.isNull());
    const QSize vue(320, 200);
    QCOMPARE(bande.size(), QSize(6 * vue.width() + 5 * 6, vue.height()));
    COMPARE_PIXELS(bande.copy(QRect(QPoint(5 * (vue.width() + 6), 0), vue)), Paysage(effet, vue));
}

void TstGalerie::effetInconnuRefuse()
{
    QTemporaryDir dossier;
    QCOMPARE(QProcess::execute(QStringLiteral(GALERIE), {dossier.path(), QStringLiteral("27")}), 2);
}

QTEST_MAIN(TstGalerie)
#include "tst_galerie.moc"
