// L'historique de Gauche et Droite : ce qu'il garde, la place de la montrée, l'oubli des
// images passées.
#include "app/historique.h"

#include <QTest>

// Replays short scripts of steps on an empty THistorique, then compares its whole content and its
// three indexes with the expected ones. suite_data gives each script the paths that should remain,
// the current position and the neighbours on either side. suite turns the steps into calls to
// Note, Oublie and Vide, numbering the effects as it goes so that a last check can tell whether
// the entries kept their own.
class TstHistorique : public QObject
{
    Q_OBJECT

private slots:
    void suite_data();
    void suite();
};

// Chaque pas : « +a » montre une nouvelle image a, « =2 » revient à la troisième, « -a » oublie
// a, « vide » recommence (un nouveau diaporama).
void TstHistorique::suite_data()
{
    QTest::addColumn<QStringList>("pas");
    QTest::addColumn<QByteArrayList>("gardees");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("suivante");
    QTest::addColumn<int>("precedente");

    // Twenty-one additions against a limit of twenty: the first path drops out, "2" to "21"
    // remain, the current one is at index 19 and the one before it at 18.
    QStringList vingtEtUne;
    QByteArrayList vingtDernieres;
    for (int i = 1; i <= 21; ++i) {
        vingtEtUne << QStringLiteral("+%1").arg(i);
        if (i > 1)
            vingtDernieres << QByteArray::number(i);
    }

    // An index of -1 means there is no such entry, here for all three.
    QTest::newRow("rien encore") << QStringList() << QByteArrayList() << -1 << -1 << -1;
    QTest::newRow("trois nouvelles")
        << QStringList{"+a", "+b", "+c"} << QByteArrayList{"a", "b", "c"} << 2 << -1 << 1;
    QTest::newRow("revenue d'une")
        << QStringList{"+a", "+b", "+c", "=1"} << QByteArrayList{"a", "b", "c"} << 1 << 2 << 0;
    QTest::newRow("revenue à la première")
        << QStringList{"+a", "+b", "=0"} << QByteArrayList{"a", "b"} << 0 << 1 << -1;
    // Adding after a return to index 0 does not cut off what followed: b stays, and c goes to the
    // end and becomes current.
    QTest::newRow("une nouvelle va au bout")
        << QStringList{"+a", "+b", "=0", "+c"} << QByteArrayList{"a", "b", "c"} << 2 << -1 << 1;
    QTest::newRow("vingt au plus") << vingtEtUne << vingtDernieres << 19 << -1 << 18;
    QTest::newRow("la même deux fois de suite")
        << QStringList{"+a", "+a"} << QByteArrayList{"a", "a"} << 1 << -1 << 0;
    QTest::newRow("oubliée avant la montrée")
        << QStringList{"+a", "+b", "+c", "-a"} << QByteArrayList{"b", "c"} << 1 << -1 << 0;
    QTest::newRow("oubliée après la montrée")
        << QStringList{"+a", "+b", "+c", "=0", "-c"} << QByteArrayList{"a", "b"} << 0 << 1 << -1;
    // Once b has left index 1, c slides into it: the position stays 1, with nothing after it.
    QTest::newRow("la montrée oubliée, la suivante à sa place")
        << QStringList{"+a", "+b", "+c", "=1", "-b"} << QByteArrayList{"a", "c"} << 1 << -1 << 0;
    // Both entries for a go, at indexes 0 and 2, so c moves from 3 to 1.
    QTest::newRow("oubliée à plusieurs places")
        << QStringList{"+a", "+b", "+a", "+c", "-a"} << QByteArrayList{"b", "c"} << 1 << -1 << 0;
    QTest::newRow("revenue, une d'avant oubliée") << QStringList{"+a", "+b", "+c", "+d", "=2", "-a"}
                                                  << QByteArrayList{"b", "c", "d"} << 1 << 2 << 0;
    QTest::newRow("la seule oubliée")
        << QStringList{"+a", "-a"} << QByteArrayList() << -1 << -1 << -1;
    QTest::newRow("une inconnue oubliée")
        << QStringList{"+a", "+b", "-z"} << QByteArrayList{"a", "b"} << 1 << -1 << 0;
    QTest::newRow("un nouveau diaporama")
        << QStringList{"+a", "+b", "vide", "+c"} << QByteArrayList{"c"} << 0 << -1 << -1;
}

void TstHistorique::suite()
{
    QFETCH(QStringList, pas);
    QFETCH(QByteArrayList, gardees);
    QFETCH(int, position);
    QFETCH(int, suivante);
    QFETCH(int, precedente);

    THistorique historique;
    // Grows only on a "+" step; a "=" step notes the stored entry again with the effect it already
    // has, so the numbers must still rise along the list at the end.
    int effet = 0;
    for (const QString &p : pas) {
        const QByteArray reste = p.mid(1).toUtf8();
        // Has to be tested first: the last branch takes any other text as a path to forget, and
        // would pass it "ide".
        if (p == QStringLiteral("vide"))
            historique.Vide();
        else if (p.startsWith('+'))
            historique.Note({reste, ++effet, false});
        else if (p.startsWith('='))
            historique.Note(historique[reste.toInt()], reste.toInt());
        else
            historique.Oublie(reste);
    }
    QByteArrayList vues;
    for (int i = 0; i < historique.Nombre(); ++i)
        vues << historique[i].Chemin;
    QCOMPARE(vues, gardees);
    QCOMPARE(historique.Position(), position);
    QCOMPARE(historique.Suivante(), suivante);
    QCOMPARE(historique.Precedente(), precedente);
    // Chaque image garde l'effet qu'elle a eu en paraissant la première fois.
    for (int i = 1; i < historique.Nombre(); ++i)
        QVERIFY(historique[i].Effet > historique[i - 1].Effet);
}

QTEST_MAIN(TstHistorique)
#include "tst_historique.moc"
