#include "display/enregistreur.h"
#include "display/window.h"
#include "echantillons/mire.h"
#include "outils/traces.h"
#include "platform/ecran.h"

#include <QTest>

class TstBalayages : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void sequences_data();
    void sequences();
    void trenteDeuxMilleLignes_data();
    void trenteDeuxMilleLignes();
    void imageComplete_data();
    void imageComplete();
};

void TstBalayages::cleanup()
{
    Plateforme::FixeTailleEcran(std::nullopt);
}

void TstBalayages::sequences_data()
{
    AjouteColonnesDeSuite();

    // Droits : rythme sur le numéro de ligne ou de colonne, dès le pas 0.
    QTest::newRow("2, H = 5") << 2 << 3 << 5 << 5 << 2 << "R0 p R1 R2 p R3 R4 p R5";
    QTest::newRow("3, H = 6") << 3 << 3 << 6 << 6 << 2 << "R6 p R5 R4 p R3 R2 p R1 R0 p";
    QTest::newRow("3, H = 5") << 3 << 3 << 5 << 5 << 2 << "R5 R4 p R3 R2 p R1 R0 p";
    QTest::newRow("8, W = 5") << 8 << 5 << 3 << 3 << 2 << "C0 p C1 C2 p C3 C4 p";
    QTest::newRow("9, W = 5") << 9 << 5 << 3 << 3 << 2 << "C4 p C3 C2 p C1 C0 p";

    // Entrelacés sur les lignes : compteur de pas repris à 0 à chaque passe.
    QTest::newRow("4, H = 6") << 4 << 3 << 6 << 6 << 2 << "R0 R2 p R4 R1 R3 p R5";
    QTest::newRow("4, H = 5") << 4 << 3 << 5 << 5 << 2 << "R0 R2 p R4 R1 R3 p";
    QTest::newRow("5, H = 5") << 5 << 3 << 5 << 5 << 2 << "R4 R2 p R0 R3 R1 p";
    QTest::newRow("5, H = 6") << 5 << 3 << 6 << 6 << 2 << "R5 R3 p R1 R4 R2 p R0";
    QTest::newRow("5, H = 1") << 5 << 3 << 1 << 1 << 1 << "R0 p R-1 p";
    QTest::newRow("6, H = 5") << 6 << 3 << 5 << 5 << 2 << "R0 R2 p R4 R3 R1 p";
    QTest::newRow("6, H = 6") << 6 << 3 << 6 << 6 << 2 << "R0 R2 p R4 R5 R3 p R1";
    QTest::newRow("6, H = 1") << 6 << 3 << 1 << 1 << 1 << "R0 p R-1 p";
    QTest::newRow("7, H = 5") << 7 << 3 << 5 << 5 << 2 << "R3 R1 p R0 R2 p R4";
    QTest::newRow("7, H = 6") << 7 << 3 << 6 << 6 << 2 << "R5 R3 p R1 R0 R2 p R4";
    QTest::newRow("7, H = 1") << 7 << 3 << 1 << 1 << 1 << "R-1 p R0 p";

    // Entrelacés sur les colonnes.
    QTest::newRow("10, W = 5") << 10 << 5 << 3 << 3 << 2 << "C0 p C2 p C4 p C1 p C3 p";
    QTest::newRow("10, W = 8") << 10 << 8 << 3 << 3 << 3 << "C0 p C2 C4 C6 p C1 C3 C5 p C7";
    QTest::newRow("11, W = 6, sans rythme") << 11 << 6 << 3 << 3 << 5 << "C5 C3 C1 C4 C2 C0";
    QTest::newRow("11, W = 5") << 11 << 5 << 3 << 3 << 2 << "C4 C2 p C0 C3 C1 p";
    QTest::newRow("12, W = 5") << 12 << 5 << 3 << 3 << 2 << "C0 C2 p C4 C3 C1 p";
    QTest::newRow("12, W = 6") << 12 << 6 << 3 << 3 << 2 << "C0 C2 p C4 C5 C3 p C1";
    QTest::newRow("13, W = 5") << 13 << 5 << 3 << 3 << 2 << "C3 C1 p C0 C2 p C4";
    QTest::newRow("13, W = 6") << 13 << 6 << 3 << 3 << 2 << "C5 C3 p C1 C0 C2 p C4";

    // Largeur nulle : 8 et 9 ne font rien, les autres leur premier pas de chaque passe.
    QTest::newRow("8, W = 0") << 8 << 0 << 3 << 3 << 1 << "";
    QTest::newRow("9, W = 0") << 9 << 0 << 3 << 3 << 1 << "";
    QTest::newRow("10, W = 0") << 10 << 0 << 3 << 3 << 1 << "C0 p C1 p";
    QTest::newRow("11, W = 0") << 11 << 0 << 3 << 3 << 1 << "C-1 p C-2 p";
    QTest::newRow("12, W = 0") << 12 << 0 << 3 << 3 << 1 << "C0 p C-1 p";
    QTest::newRow("13, W = 0") << 13 << 0 << 3 << 3 << 1 << "C-1 p C0 p";

    // Photo de 7 lignes sur un écran de 4 : seules les passes descendantes s'allongent.
    QTest::newRow("2, P > H") << 2 << 3 << 4 << 7 << 2 << "R0 p R1 R2 p R3 R4 p";
    QTest::newRow("3, P > H") << 3 << 3 << 4 << 7 << 2 << "R4 p R3 R2 p R1 R0 p";
    QTest::newRow("4, P > H") << 4 << 3 << 4 << 7 << 2 << "R0 R2 p R4 R6 p R1 R3 p R5";
    QTest::newRow("5, P > H") << 5 << 3 << 4 << 7 << 2 << "R3 R1 p R2 R0 p";
    QTest::newRow("6, P > H") << 6 << 3 << 4 << 7 << 2 << "R0 R2 p R4 R6 p R3 R1 p";
    QTest::newRow("7, P > H") << 7 << 3 << 4 << 7 << 2 << "R3 R1 p R0 R2 p R4 R6 p";
    QTest::newRow("12, P > H") << 12 << 3 << 4 << 7 << 2 << "C0 C2 p C1";
}

void TstBalayages::sequences()
{
    VerifieSuite();
}

void TstBalayages::trenteDeuxMilleLignes_data()
{
    QTest::addColumn<int>("effet");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("nbDevoilements");
    QTest::addColumn<int>("nbRythmes");
    QTest::addColumn<int>("finDescente"); // rang du dernier pas de la passe descendante (depuis 0)
    QTest::addColumn<int>("derniere");    // ligne du dernier pas de l'effet

    // À la vitesse 255, 16 384 pas donnent 64 points de rythme, 16 383 aussi.
    QTest::newRow("4") << 4 << 32767 << 32767 << 128 << 16383 << 32765;
    QTest::newRow("4, écran de 100 lignes") << 4 << 100 << 32767 << 128 << 16383 << 32765;
    QTest::newRow("6") << 6 << 32767 << 32767 << 128 << 16383 << 1;
    QTest::newRow("7") << 7 << 32767 << 32767 << 128 << 32766 << 32766;
}

// La ligne qui suit 32 766 sort de la photo : la passe descendante s'arrête là.
void TstBalayages::trenteDeuxMilleLignes()
{
    QFETCH(int, effet);
    QFETCH(int, h);
    QFETCH(int, nbDevoilements);
    QFETCH(int, nbRythmes);
    QFETCH(int, finDescente);
    QFETCH(int, derniere);
    QStringList pas = Joue(effet, 1, h, 32767, 255).Lignes;
    QCOMPARE(pas.count(QStringLiteral("pace")), nbRythmes);
    pas.removeAll(QStringLiteral("pace"));
    QCOMPARE(pas.size(), nbDevoilements);
    QCOMPARE(pas.at(finDescente), Devoilement(0, 32766, 1, 32767));
    QCOMPARE(pas.last(), Devoilement(0, derniere, 1, derniere + 1));
}

void TstBalayages::imageComplete_data()
{
    AjouteTaillesAVerifier(2, 13, QSize(640, 480));
}

// Quel que soit l'ordre des pas, chaque pixel de l'affichage finit par montrer la photo.
void TstBalayages::imageComplete()
{
    QFETCH(int, effet);
    QFETCH(QSize, photo);
    QFETCH(QSize, ecran);
    VerifieImageComplete(effet, photo, ecran, 3);
}

QTEST_MAIN(TstBalayages)
#include "tst_balayages.moc"
