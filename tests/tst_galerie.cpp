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
    for (int effet : {1, 2, 16, 21, 26, 27})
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
    if (effet != 27)
        return;
    // Le fondu part d'un autre paysage ; avant la dernière, chaque vue les mêle, de plus en
    // plus proche du second.
    const QImage avant = Paysage(28, vue), apres = Paysage(27, vue);
    double part = 0;
    for (int i = 0; i < 5; ++i) {
        const QImage v = bande.copy(QRect(QPoint(i * (vue.width() + 6), 0), vue));
        // La part du second paysage, mesurée sur le rouge de toute la vue.
        qint64 vers = 0, ecart = 0;
        for (int y = 0; y < vue.height(); ++y)
            for (int x = 0; x < vue.width(); ++x) {
                const int a = qRed(avant.pixel(x, y)), b = qRed(apres.pixel(x, y));
                vers += qint64(qRed(v.pixel(x, y)) - a) * (b - a);
                ecart += qint64(b - a) * (b - a);
            }
        const double p = double(vers) / double(ecart);
        QVERIFY2(p > part + 0.05 && p < 0.95,
                 qPrintable(QStringLiteral("vue %1 : %2").arg(i).arg(p)));
        part = p;
    }
}

void TstGalerie::effetInconnuRefuse()
{
    QTemporaryDir dossier;
    QCOMPARE(QProcess::execute(QStringLiteral(GALERIE), {dossier.path(), QStringLiteral("28")}), 2);
}

QTEST_MAIN(TstGalerie)
#include "tst_galerie.moc"
