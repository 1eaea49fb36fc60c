/*
 * Plays effects 14 to 22 on a recorder and checks what they draw, in which order and where they
 * pause. Short pictures are compared with sequences written out in full, while a range of sizes up
 * to 32767 is checked only for a complete final image. Empty pictures and a very tall one test the
 * ends of the loops. The columns and checks shared by the tables come from the trace helpers, and
 * the screen size is reset after each row.
 */
#include "display/enregistreur.h"
#include "display/window.h"
#include "echantillons/mire.h"
#include "outils/traces.h"
#include "platform/ecran.h"

#include <QTest>

class TstConvergences : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void sequences_data();
    void sequences();
    void imageComplete_data();
    void imageComplete();
    void tailleNulle_data();
    void tailleNulle();
    void grilleSurTrenteDeuxMilleLignes();
};

void TstConvergences::cleanup()
{
    // Runs after each data row, even a failed one, so that a forced screen size cannot reach the
    // next row.
    Plateforme::FixeTailleEcran(std::nullopt);
}

void TstConvergences::sequences_data()
{
    // The helper declares the columns, so the values below must keep its order: effect, width,
    // height, a second height, speed, sequence.
    AjouteColonnesDeSuite();

    // À la vitesse 2, le compteur de pas rythme après les pas 2, 4… et le numéro de
    // boucle après les pas 0, 2…
    QTest::newRow("14, H = 5") << 14 << 3 << 5 << 5 << 2 << "R0 R4 R1 R3 p R2 R2 R3 R1 p";
    // The two rows of a pair add up to H - 1, here 5: 0 and 5, 1 and 4, then 2 and 3. A last pair,
    // 3 and 2, repeats rows already drawn.
    QTest::newRow("14, H = 6") << 14 << 3 << 6 << 6 << 2 << "R0 R5 R1 R4 p R2 R3 R3 R2 p";
    QTest::newRow("15, H = 5") << 15 << 3 << 5 << 5 << 2 << "R2 R2 R1 R3 p R0 R4 D";
    QTest::newRow("15, H = 6") << 15 << 3 << 6 << 6 << 2 << "R3 R3 R2 R4 p R1 R5 R0 R6 p D";
    QTest::newRow("16, H = 5") << 16 << 3 << 5 << 5 << 2 << "R0 R4 R2 R2 p R3 R1 R5 R-1 p";
    // Pairs still add up to 5, but the last one, 6 and -1, lies outside the picture at both ends.
    // The sequence expects these rows to be asked for all the same.
    QTest::newRow("16, H = 6") << 16 << 3 << 6 << 6 << 2 << "R0 R5 R2 R3 p R4 R1 R6 R-1 p";
    QTest::newRow("16, H = 7") << 16 << 3 << 7 << 7 << 2 << "R0 R6 R2 R4 p R3 R3 R5 R1 p R7 R-1";
    QTest::newRow("16, H = 3") << 16 << 3 << 3 << 3 << 1 << "R0 R2 p R1 R1 p R3 R-1 p";
    QTest::newRow("17, W = 5") << 17 << 5 << 3 << 3 << 2 << "C0 C4 p C1 C3 C2 C2 p";
    QTest::newRow("17, W = 6") << 17 << 6 << 3 << 3 << 2 << "C0 C5 p C1 C4 C2 C3 p C3 C2";
    QTest::newRow("18, W = 6") << 18 << 6 << 3 << 3 << 2 << "C3 C3 C2 C4 p C1 C5 C0 C6 p D";
    QTest::newRow("19, W = 5") << 19 << 5 << 3 << 3 << 2 << "C0 C4 C2 C2 p C3 C1 C5 C-1 p";
    QTest::newRow("19, W = 7") << 19 << 7 << 3 << 3 << 2 << "C0 C6 C2 C4 p C3 C3 C5 C1 p C7 C-1";
    QTest::newRow("20, 4 × 9") << 20 << 4 << 9 << 9 << 2
                               << "R0 R8 C0 C3 p R1 R7 C1 C2 R2 R6 C2 C1 p R3 R5 C3 C0";
    QTest::newRow("20, 8 × 5") << 20 << 8 << 5 << 5 << 2
                               << "R0 R4 C0 C7 p R1 R3 C1 C6 R2 R2 C2 C5 p R3 R1 C3 C4";
    QTest::newRow("21, 1 × 1") << 21 << 1 << 1 << 1 << 1 << "X0,0,1,1 p D f";
    // The box gains one pixel per side at each step and is held inside 6 × 4: the third would
    // reach 5 at the bottom and stops at 4.
    QTest::newRow("21, 6 × 4") << 21 << 6 << 4 << 4 << 2 << "X3,2,4,3 X2,1,5,4 p X1,0,6,4 D f";
    QTest::newRow("21, 7 × 3") << 21 << 7 << 3 << 3 << 2 << "X3,1,4,2 X2,0,5,3 p X1,0,6,3 D f";
    // The only row where the second height differs from the first: rows run up to R5 although the
    // picture has 4.
    QTest::newRow("22, P = 6, H = 4")
        << 22 << 3 << 4 << 6 << 2 << "R0 R2 p R4 C0 p C2 p R1 R3 p R5";
    QTest::newRow("22, 5 × 4") << 22 << 5 << 4 << 4 << 2 << "R0 R2 p C0 p C2 p C4 p R1 R3 p";
}

void TstConvergences::sequences()
{
    VerifieSuite();
}

void TstConvergences::imageComplete_data()
{
    AjouteTaillesAVerifier(14, 22, QSize(32767, 32767));
    // Les plus grandes tailles.
    for (int effet = 14; effet <= 22; ++effet) {
        QTest::addRow("%d, 1 × 32767", effet) << effet << QSize(1, 32767) << QSize(32767, 32767);
        QTest::addRow("%d, 32767 × 1", effet) << effet << QSize(32767, 1) << QSize(32767, 32767);
    }
}

// Quels que soient les pas, chaque pixel finit par montrer la photo.
void TstConvergences::imageComplete()
{
    QFETCH(int, effet);
    QFETCH(QSize, photo);
    QFETCH(QSize, ecran);
    VerifieImageComplete(effet, photo, ecran, 7);
}

void TstConvergences::tailleNulle_data()
{
    QTest::addColumn<int>("effet");
    QTest::addColumn<QSize>("taille");
    for (int effet = 14; effet <= 22; ++effet) {
        // One side at a time is zero, so the row loops and the column loops each meet an empty
        // range.
        QTest::addRow("%d, 0 × 5", effet) << effet << QSize(0, 5);
        QTest::addRow("%d, 5 × 0", effet) << effet << QSize(5, 0);
    }
}

// Une image vide ne doit bloquer aucun effet : chacun fait au moins un pas et rend la main.
void TstConvergences::tailleNulle()
{
    QFETCH(int, effet);
    QFETCH(QSize, taille);
    const QStringList lignes =
        Joue(effet, taille.width(), taille.height(), taille.height(), 1).Lignes;
    QVERIFY(!lignes.isEmpty());
    QVERIFY(lignes.first().startsWith(u"reveal"));
}

// Les numéros de ligne ne débordent pas : la passe paire finit sur la ligne 32766 et la
// passe impaire sur 32765, et l'effet rend la main.
void TstConvergences::grilleSurTrenteDeuxMilleLignes()
{
    const QStringList lignes = Joue(22, 1, 32767, 32767, 255).Lignes;
    const int colonne = lignes.indexOf(Devoilement(0, 0, 1, 32767));
    // Being above zero rules out both "not found" (-1) and first place, so the index colonne - 1
    // below is valid.
    QVERIFY(colonne > 0);
    QCOMPARE(lignes.at(colonne - 1), Devoilement(0, 32766, 1, 32767));
    QCOMPARE(lignes.last(), Devoilement(0, 32765, 1, 32766));
    // The even pass draws 16384 rows and the odd one 16383. At speed 255 each pauses 64 times, and
    // the single column adds one: 129.
    QCOMPARE(lignes.count(QStringLiteral("pace")), 2 * (16384 / 255) + 1);
}

QTEST_MAIN(TstConvergences)
#include "tst_convergences.moc"
