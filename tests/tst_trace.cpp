/*
 * Runs the program named by the TRACE macro as a child process and checks its exit code, its
 * output lines and its error text. Lance does the running and returns all three in a TSortie,
 * while Mots and Lignes turn compact strings into arguments and expected lines. The cases cover
 * complete traces with code 0, refused arguments with code 2 and an unreadable picture with code
 * 1.
 */
#include "display/effets.h"
#include "outils/bacasable.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct TSortie
{
    // Stays at -1 when the tool does not start, crashes or runs too long, a value that matches
    // none of the codes the tests expect.
    int Code = -1;
    QStringList Lignes; // la sortie standard, une ligne par élément
    QByteArray Erreurs;
};

TSortie Lance(const QStringList &arguments)
{
    // Un dossier d'exécution à soi : Qt n'a rien à en dire sur la sortie d'erreur.
    QTemporaryDir execution;
    // The child inherits the whole environment and only the runtime folder changes. That folder is
    // declared before the process, so it is deleted after the process object is gone.
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert(QStringLiteral("XDG_RUNTIME_DIR"), execution.path());
    QProcess outil;
    outil.setProcessEnvironment(environnement);
    outil.start(QStringLiteral(TRACE), arguments);
    TSortie sortie;
    // The wait is limited to 60 seconds; past it, or after a crash, the default TSortie goes back
    // and the output read so far is dropped.
    if (!outil.waitForFinished(60000) || outil.exitStatus() != QProcess::NormalExit)
        return sortie;
    sortie.Code = outil.exitCode();
    sortie.Lignes = QString::fromUtf8(outil.readAllStandardOutput()).split(u'\n');
    // The newline ending the last line leaves an empty element after the split. With no output at
    // all the split still gives one empty element, and removing it yields the empty list the
    // failure tests expect.
    if (sortie.Lignes.last().isEmpty())
        sortie.Lignes.removeLast();
    sortie.Erreurs = outil.readAllStandardError();
    return sortie;
}

QStringList Mots(const char *texte)
{
    return QString::fromUtf8(texte).split(u' ', Qt::SkipEmptyParts);
}

QStringList Lignes(const char *texte)
{
    // The bar separates lines because the lines themselves contain spaces.
    return QString::fromUtf8(texte).split(u'|');
}

} // namespace

class TstTrace : public QObject
{
    Q_OBJECT
private slots:
    void trace_data();
    void trace();
    void mauvaisArguments_data();
    void mauvaisArguments();
    void imageIllisible();
    void imageChargee();
};

void TstTrace::trace_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("attendu");

    // Expected when the number matches no effect: the window is prepared but nothing is revealed,
    // so the photo is not complete. The place is the centred one: (640 - 101) / 2 = 269 and (480 -
    // 50) / 2 = 215.
    const char *vide = "prepare 269 215 101 50|refresh|vitesse 1|complete no";
    QTest::newRow("effet 1") << Mots("1 101 50 640 480 1")
                             << Lignes("prepare 269 215 101 50|reveal 0 0 101 50|refresh|"
                                       "vitesse 1|complete yes");
    // 257 is 256 + 1: the trace must be the one of effect 1, as if only the low byte counted.
    QTest::newRow("257 vaut 1") << Mots("257 101 50 640 480 1")
                                << Lignes("prepare 269 215 101 50|reveal 0 0 101 50|refresh|"
                                          "vitesse 1|complete yes");
    QTest::newRow("0") << Mots("0 101 50 640 480 1") << Lignes(vide);
    // Computed from NombreEffets, so the row stays just past the last effect when one is added.
    QTest::addRow("%d", NombreEffets + 1)
        << QStringList{QString::number(NombreEffets + 1)} + Mots("101 50 640 480 1")
        << Lignes(vide);
    // Le fondu, sur l'horloge arrêtée de l'outil : une seconde, un « blend » par image d'un
    // écran à 60 images par seconde, la part de la photo sur 256 et l'instant en millisecondes,
    // chacun à son point de rythme quelle que soit la vitesse ; la photo entière au terme.
    QStringList fondu{QStringLiteral("prepare 269 215 101 50")};
    // Step 60 is left out because the full reveal replaces it. Both divisions differ: the share is
    // cut to an integer, the instant keeps three decimals; at k = 30 they give 128 and 500.000.
    for (int k = 1; k < 60; ++k)
        fondu << QStringLiteral("blend 0 0 101 50 %1 256 %2")
                     .arg(k * 256 / 60)
                     .arg(k * 1000.0 / 60, 0, 'f', 3)
              << QStringLiteral("pace");
    fondu << Lignes("reveal 0 0 101 50|pace|refresh|vitesse 10|complete yes");
    // Checks the computed list against a value written by hand: 256 / 60 gives 4 and 1000 / 60
    // gives 16.667.
    QCOMPARE(fondu[1], QStringLiteral("blend 0 0 101 50 4 256 16.667"));
    QTest::newRow("27, fondu") << Mots("27 101 50 640 480 10") << fondu;
    // The 800 by 600 photo exceeds the screen, so the window is cut to 640 by 480 and starts at 0
    // 0.
    QTest::newRow("heure fixée") << Mots("1 800 600 640 480 7 --time 23:59:59.99")
                                 << Lignes("prepare 0 0 640 480|reveal 0 0 640 480|refresh|"
                                           "vitesse 7|complete yes");
    QTest::newRow("largeur nulle") << Mots("1 0 5 640 480 1")
                                   << Lignes("prepare 320 237 0 5|reveal 0 0 0 5|refresh|"
                                             "vitesse 1|complete yes");
}

void TstTrace::trace()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, attendu);
    const TSortie sortie = Lance(arguments);
    // Errors are compared first, so a failing run shows the tool's own message rather than just a
    // code.
    QCOMPARE(sortie.Erreurs, QByteArray());
    QCOMPARE(sortie.Code, 0);
    QCOMPARE(sortie.Lignes, attendu);
}

void TstTrace::mauvaisArguments_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("trop peu") << Mots("1 101 50 640 480");
    QTest::newRow("pas un nombre") << Mots("1 101 cinquante 640 480 1");
    // One above 255, the largest speed accepted.
    QTest::newRow("vitesse hors plage") << Mots("1 101 50 640 480 256");
    QTest::newRow("heure impossible") << Mots("1 101 50 640 480 1 --time 24:00:00.00");
    QTest::newRow("heure mal écrite") << Mots("1 101 50 640 480 1 --time 12:30");
    QTest::newRow("option sans valeur") << Mots("1 101 50 640 480 1 --picture");
    QTest::newRow("option inconnue") << Mots("1 101 50 640 480 1 --couleur 3");
    // Each side is within its own range; it is the product, 1,073,676,289 pixels, that is refused.
    QTest::newRow("image trop grande à fabriquer") << Mots("1 32767 32767 640 480 1");
}

void TstTrace::mauvaisArguments()
{
    QFETCH(QStringList, arguments);
    const TSortie sortie = Lance(arguments);
    QCOMPARE(sortie.Code, 2);
    QCOMPARE(sortie.Lignes, QStringList());
    QVERIFY(!sortie.Erreurs.isEmpty());
}

void TstTrace::imageIllisible()
{
    TBacASable bac;
    const QString chemin = QFile::decodeName(bac.Chemin("absente.bmp"));
    const TSortie sortie =
        Lance(Mots("1 101 50 640 480 1") << QStringLiteral("--picture") << chemin);
    QCOMPARE(sortie.Code, 1);
    QCOMPARE(sortie.Lignes, QStringList());
    // The code tells this failure from a usage error, and the message must name the requested path
    // in full.
    QCOMPARE(QString::fromUtf8(sortie.Erreurs),
             QStringLiteral("Impossible de lire l'image %1.\n").arg(chemin));
}

// La photo chargée remplace la mire : sa taille l'emporte sur celle des arguments.
void TstTrace::imageChargee()
{
    TBacASable bac;
    bac.Bitmap("photo.bmp", QSize(7, 5));
    const TSortie sortie =
        Lance(Mots("1 101 50 640 480 2")
              << QStringLiteral("--picture") << QFile::decodeName(bac.Chemin("photo.bmp")));
    QCOMPARE(sortie.Erreurs, QByteArray());
    QCOMPARE(sortie.Code, 0);
    QCOMPARE(sortie.Lignes,
             Lignes("prepare 316 237 7 5|reveal 0 0 7 5|refresh|vitesse 2|complete yes"));
}

QTEST_MAIN(TstTrace)
#include "tst_trace.moc"
