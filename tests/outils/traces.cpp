/*
 * Plays display effects and checks the outcome in two ways. For the order of steps, Joue records
 * an effect's journal without pixels and VerifieSuite compares it with the sequence Deplie expands
 * from shorthand. For the final picture, VerifieImageComplete loads a test pattern and compares
 * what is displayed. Both paths set the global screen size and leave it set, so the calling test
 * has to reset it.
 */
#include "traces.h"

#include "display/window.h"
#include "echantillons/journal.h"
#include "outils/images.h"
#include "platform/ecran.h"

QString Devoilement(int gauche, int haut, int droite, int bas)
{
    return QStringLiteral("reveal %1 %2 %3 %4").arg(gauche).arg(haut).arg(droite).arg(bas);
}

QStringList Deplie(int w, int h, const QString &abrege)
{
    QStringList lignes;
    for (const QString &mot : abrege.split(u' ', Qt::SkipEmptyParts)) {
        // For "R-1" this gives −1. For D, p and f nothing follows the letter, and for X the commas
        // defeat toInt, so n is 0 there and goes unused.
        const int n = mot.mid(1).toInt();
        if (mot.startsWith(u'R')) {
            lignes << Devoilement(0, n, w, n + 1);
        } else if (mot.startsWith(u'C')) {
            lignes << Devoilement(n, 0, n + 1, h);
        } else if (mot.startsWith(u'X')) {
            const QStringList c = mot.mid(1).split(u',');
            lignes << Devoilement(c[0].toInt(), c[1].toInt(), c[2].toInt(), c[3].toInt());
        } else if (mot == u"D") {
            lignes << Devoilement(0, 0, w, h);
        } else if (mot == u"p") {
            lignes << QStringLiteral("pace");
        } else if (mot == u"f") {
            lignes << QStringLiteral("refresh");
        } else {
            // An unknown word becomes a line of its own, so a typo shows up in the comparison
            // instead of vanishing.
            lignes << QStringLiteral("abrégé inconnu : ") + mot;
        }
    }
    return lignes;
}

TJeu Joue(int effet, int w, int h, int p, int vitesse)
{
    Plateforme::FixeTailleEcran(QSize(w, h));
    TLibGr libgr;
    TJournal journal;
    // No photo is loaded: the journal imposes w × p, which lets p exceed the screen height h.
    journal.TailleImposee = QSize(w, p);
    libgr.Enregistre(&journal);
    libgr.Regle({false, static_cast<quint8>(vitesse)});
    libgr.JoueEffet(effet);
    return {journal.Lignes.mid(1, journal.Lignes.size() - 2), libgr.Vitesse()};
}

void AjouteColonnesDeSuite()
{
    QTest::addColumn<int>("effet");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("p"); // hauteur de la photo
    QTest::addColumn<int>("vitesse");
    QTest::addColumn<QString>("attendu");
}

void VerifieSuite()
{
    QFETCH(int, effet);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, p);
    QFETCH(int, vitesse);
    QFETCH(QString, attendu);
    QCOMPARE(Joue(effet, w, h, p, vitesse).Lignes, Deplie(w, h, attendu));
}

void AjouteTaillesAVerifier(int premierEffet, int dernierEffet, QSize grandEcran)
{
    QTest::addColumn<int>("effet");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("ecran");
    for (int effet = premierEffet; effet <= dernierEffet; ++effet) {
        // Small sizes reach the edge cases: 144 rows per effect, before the two oversized photos
        // below.
        for (int w = 1; w <= 12; ++w)
            for (int h = 1; h <= 12; ++h)
                QTest::addRow("%d, %d × %d", effet, w, h) << effet << QSize(w, h) << grandEcran;
        QTest::addRow("%d, 9 × 40 sur 25 lignes", effet) << effet << QSize(9, 40) << QSize(25, 25);
        QTest::addRow("%d, 40 × 9 sur 25 colonnes", effet)
            << effet << QSize(40, 9) << QSize(25, 25);
    }
}

void VerifieImageComplete(int effet, QSize photo, QSize ecran, int vitesse)
{
    Plateforme::FixeTailleEcran(ecran);
    const QImage mire = Mire(photo.width(), photo.height());
    TLibGr libgr;
    libgr.Charge(mire);
    libgr.Regle({false, static_cast<quint8>(vitesse)});
    libgr.JoueEffet(effet);
    // A 9 × 40 photo on a 25 × 25 screen leaves 9 × 25, and the pattern is cropped from its top
    // left to that size.
    QCOMPARE(libgr.Visu()->Image.size(), photo.boundedTo(ecran));
    COMPARE_PIXELS(libgr.Visu()->Image, mire.copy(libgr.Visu()->Image.rect()));
}
