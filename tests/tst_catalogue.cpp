#include "catalogue/catalogue.h"
#include "outils/bacasable.h"
#include "platform/erreurs.h"

#include <QTest>

class TstCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void ajoutsDansLOrdre();
};

void TstCatalogue::ajoutsDansLOrdre()
{
    TCatalogue c;
    c.AjoutElement("/a", "P.BMP");
    c.AjoutElement("/a", "Q.BMP");
    c.AjoutElement("/", "R.BMP");
    QCOMPARE(c.NbElements, 3u);
    QCOMPARE(c.Premier->Nom, QByteArray("/a/P.BMP"));
    QCOMPARE(c.Premier->Suivant->Nom, QByteArray("/a/Q.BMP"));
    QCOMPARE(c.Dernier->Nom, QByteArray("//R.BMP"));
    QCOMPARE(c.Dernier->Precedent->Precedent, c.Premier);
    QVERIFY(!c.Premier->Precedent && !c.Dernier->Suivant);
}

QTEST_GUILESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"
