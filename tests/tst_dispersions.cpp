#include "display/enregistreur.h"
#include "display/window.h"
#include "echantillons/mire.h"
#include "outils/traces.h"
#include "platform/ecran.h"
#include "platform/hasard.h"

#include <QRegularExpression>
#include <QTest>

namespace {
const QTime midi(12, 34, 56, 780);

// Le rectangle d'une ligne « reveal G H D B » ; vide si la ligne n'en est pas une.
std::optional<TRect> Rectangle(const QString &ligne)
{
    static const QRegularExpression motif(
        QStringLiteral("^reveal (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)$"));
    const auto m = motif.match(ligne);
    if (!m.hasMatch())
        return std::nullopt;
    return TRect{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                 m.captured(4).toInt()};
}

} // namespace

class TstDispersions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dispersionPuisFermeture_data();
    void dispersionPuisFermeture();
    void tiragesDansLOrdre();
    void paves_data();
    void paves();
    void horloge_data();
    void horloge();
    void imageComplete_data();
    void imageComplete();
};

void TstDispersions::init()
{
    Plateforme::FixeHeure(midi);
}

void TstDispersions::cleanup()
{
    Plateforme::FixeHeure(std::nullopt);
    Plateforme::FixeTailleEcran(std::nullopt);
}

void TstDispersions::dispersionPuisFermeture_data()
{
    QTest::addColumn<int>("effet");
    QTest::addColumn<int>("fermeture");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("vitesse");
    QTest::addColumn<int>("n");         // pas de dispersion
    QTest::addColumn<QString>("sorte"); // bandes de chaque pas : L ligne, C colonne

    QTest::newRow("23, vitesse 3") << 23 << 4 << 7 << 5 << 3 << 10 << "L";
    QTest::newRow("23, une ligne") << 23 << 4 << 4 << 1 << 1 << 2 << "L";
    QTest::newRow("24, vitesse 3") << 24 << 10 << 6 << 4 << 3 << 12 << "C";
    QTest::newRow("24, W = 5, vitesse 20") << 24 << 10 << 5 << 4 << 20 << 10 << "C";
    QTest::newRow("25, vitesse 3") << 25 << 22 << 9 << 7 << 3 << 10 << "CL";
    QTest::newRow("25, 640 × 480") << 25 << 22 << 640 << 480 << 3 << 720 << "CL";
    QTest::newRow("25, 300 × 301") << 25 << 22 << 300 << 301 << 7 << 450 << "CL";
}

// n pas de bandes au hasard, rythmés sur i depuis 1, puis le balayage final tel qu'il se
// joue seul à la vitesse 10 ; la vitesse du réglage revient ensuite.
void TstDispersions::dispersionPuisFermeture()
{
    QFETCH(int, effet);
    QFETCH(int, fermeture);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, vitesse);
    QFETCH(int, n);
    QFETCH(QString, sorte);

    const TJeu jeu = Joue(effet, w, h, h, vitesse);
    QCOMPARE(jeu.Vitesse, vitesse);
    const QStringList fin = Joue(fermeture, w, h, h, 10).Lignes;
    QVERIFY(jeu.Lignes.size() > fin.size());
    const qsizetype debut = jeu.Lignes.size() - fin.size();
    QCOMPARE(jeu.Lignes.mid(debut), fin);

    qsizetype pos = 0;
    for (int i = 1; i <= n; ++i) {
        for (QChar bande : sorte) {
            QVERIFY(pos < debut);
            const auto r = Rectangle(jeu.Lignes.at(pos++));
            QVERIFY2(r, qPrintable(jeu.Lignes.at(pos - 1)));
            if (bande == u'L') {
                QVERIFY(r->Gauche == 0 && r->Droite == w && r->Bas == r->Haut + 1);
                QVERIFY(r->Haut >= 0 && r->Haut < h);
            } else {
                QVERIFY(r->Haut == 0 && r->Bas == h && r->Droite == r->Gauche + 1);
                QVERIFY(r->Gauche >= 0 && r->Gauche < w);
            }
        }
        if (i % vitesse == 0)
            QCOMPARE(jeu.Lignes.at(pos++), QStringLiteral("pace"));
    }
    QCOMPARE(pos, debut);
}

// Effet 25 : la colonne est tirée avant la ligne ; effet 26 : x, y, largeur, hauteur.
void TstDispersions::tiragesDansLOrdre()
{
    const int w = 9, h = 7;
    Plateforme::Reamorce();
    QStringList attendu;
    for (int i = 1; i <= 10; ++i) {
        const int x = static_cast<int>(Plateforme::Aleatoire(w));
        attendu << Devoilement(x, 0, x + 1, h);
        const int y = static_cast<int>(Plateforme::Aleatoire(h));
        attendu << Devoilement(0, y, w, y + 1);
    }
    QCOMPARE(Joue(25, w, h, h, 20).Lignes.mid(0, 20), attendu);

    Plateforme::Reamorce();
    attendu.clear();
    for (int i = 1; i <= 30; ++i) {
        const int x = static_cast<int>(Plateforme::Aleatoire(w));
        const int y = static_cast<int>(Plateforme::Aleatoire(h));
        const int bw = static_cast<int>(Plateforme::Aleatoire(w / 2)) + 1;
        const int bh = static_cast<int>(Plateforme::Aleatoire(h / 2)) + 1;
        attendu << Devoilement(x, y, x + bw, y + bh) << QStringLiteral("pace");
    }
    attendu << Devoilement(0, 0, w, h);
    QCOMPARE(Joue(26, w, h, h, 19).Lignes, attendu);
}

void TstDispersions::paves_data()
{
    QTest::addColumn<int>("vitesse");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("n");

    QTest::newRow("vitesse 5") << 5 << 40 << 24 << 5 << 450;
    QTest::newRow("vitesse 6") << 6 << 40 << 24 << 4 << 420;
    QTest::newRow("vitesse 15") << 15 << 40 << 24 << 3 << 150;
    QTest::newRow("vitesse 16") << 16 << 40 << 24 << 2 << 120;
    QTest::newRow("vitesse 20, aucun pavé") << 20 << 40 << 24 << 2 << 0;
    QTest::newRow("W = 3, vitesse 1") << 1 << 3 << 24 << 5 << 570;
    // Hors de 1 à 20 : la ligne de table la plus proche.
    QTest::newRow("vitesse 0") << 0 << 40 << 24 << 5 << 600;
    QTest::newRow("vitesse 21") << 21 << 40 << 24 << 2 << 0;
}

// Chaque pavé tient dans l'image et mesure au plus (W div d) × (H div d), au moins 1 pixel ;
// un point de rythme suit chacun, puis l'image entière.
void TstDispersions::paves()
{
    QFETCH(int, vitesse);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, d);
    QFETCH(int, n);

    const QStringList lignes = Joue(26, w, h, h, vitesse).Lignes;
    QCOMPARE(lignes.size(), 2 * n + 1);
    QCOMPARE(lignes.last(), Devoilement(0, 0, w, h));
    const QSize bornes(qMax(w / d, 1), qMax(h / d, 1));
    QSize plusGrand(0, 0);
    for (int i = 0; i < n; ++i) {
        const auto r = Rectangle(lignes.at(2 * i));
        QVERIFY(r);
        QCOMPARE(lignes.at(2 * i + 1), QStringLiteral("pace"));
        const QSize taille(r->Droite - r->Gauche, r->Bas - r->Haut);
        QVERIFY2(r->Gauche >= 0 && r->Gauche < w && r->Haut >= 0 && r->Haut < h,
                 qPrintable(lignes.at(2 * i)));
        QVERIFY2(taille.width() >= 1 && taille.height() >= 1 && taille.boundedTo(bornes) == taille,
                 qPrintable(lignes.at(2 * i)));
        plusGrand = plusGrand.expandedTo(taille);
    }
    // Le diviseur est le bon : les tirages atteignent la borne.
    if (n > 0)
        QCOMPARE(plusGrand, bornes);
}

void TstDispersions::horloge_data()
{
    QTest::addColumn<int>("effet");
    for (int effet = 23; effet <= 26; ++effet)
        QTest::addRow("%d", effet) << effet;
}

// Chaque effet réamorce sur l'heure : même heure, même suite, quoi qu'on ait tiré avant.
void TstDispersions::horloge()
{
    QFETCH(int, effet);
    const QStringList premiere = Joue(effet, 8, 6, 6, 5).Lignes;
    Plateforme::Aleatoire(100);
    Plateforme::Aleatoire(100);
    QCOMPARE(Joue(effet, 8, 6, 6, 5).Lignes, premiere);
    Plateforme::FixeHeure(midi.addMSecs(10));
    QVERIFY(Joue(effet, 8, 6, 6, 5).Lignes != premiere);
}

void TstDispersions::imageComplete_data()
{
    AjouteTaillesAVerifier(23, 26, QSize(1000, 1000));
}

// Quels que soient les tirages (l'heure du jour, ici), chaque pixel finit par montrer la photo.
void TstDispersions::imageComplete()
{
    QFETCH(int, effet);
    QFETCH(QSize, photo);
    QFETCH(QSize, ecran);
    Plateforme::FixeHeure(std::nullopt);
    VerifieImageComplete(effet, photo, ecran, 3);
}

QTEST_MAIN(TstDispersions)
#include "tst_dispersions.moc"
