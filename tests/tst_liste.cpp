/*
 * Checks the command line and the --list mode of the built program, from argument parsing down to
 * the exact bytes it writes. Most end-to-end tests go through Lance, which runs the program as a
 * child process and hands back its status, standard output and standard error for comparison. The
 * parsing tests call AnalyseLigne in the test process through Analyse, so they need neither a
 * child nor a folder. The listing tests build a throwaway tree with TBacASable, then compare the
 * output with a walk made here, by TCatalogue or by ParcoursDeReference. Tree, expected list and
 * run must come in that order, and access rights are set only after the files below them exist.
 */
#include "app/ligne.h"
#include "catalogue/catalogue.h"
#include "outils/bacasable.h"
#include "outils/reference.h"
#include "platform/noms.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The result of one run. A code of -1 covers a program that did not start, ran out of time or died
// from a signal; since the tests expect 0, 1 or 2, such a run fails on its status.
struct TSortie
{
    int code = -1;
    QByteArray sortie;
    QByteArray erreurs;
};

// Ni écran ni greffon d'affichage : le mode liste ne doit ouvrir aucune fenêtre.
QProcessEnvironment SansEcran()
{
    // Works on a copy, so the test process keeps its own environment and the child still inherits
    // the other variables. A test that wants a platform or a display inserts it afterwards, and
    // nothing set on the developer's desktop can then choose one instead.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *nom : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(nom));
    return env;
}

// Runs the program to its end and collects both streams; the call blocks for at most 120 seconds.
// avantExec executes in the forked child just before exec, so changes of user, limits or
// descriptors touch the program alone. Code passed there should keep to plain system calls,
// because it runs between fork and exec.
TSortie Lance(const QStringList &arguments, const QString &dossierTravail = {},
              const std::function<void()> &avantExec = {},
              const QString &programme = QStringLiteral(PIVORELLE),
              const QProcessEnvironment &env = SansEcran())
{
    QProcess p;
    p.setProcessEnvironment(env);
    // An empty folder means the child starts in the test's own working directory, which only suits
    // arguments that are absolute or name no folder.
    if (!dossierTravail.isEmpty())
        p.setWorkingDirectory(dossierTravail);
    if (avantExec)
        p.setChildProcessModifier(avantExec);
    p.start(programme, arguments);
    TSortie s;
    // A failed start and a timeout both end here, with code still -1 and empty streams. A child
    // that is still running is killed when p is destroyed.
    if (!p.waitForFinished(120000))
        return s;
    // exitCode means nothing after a crash, so a death by signal is turned into -1 rather than
    // passed on as a plausible status.
    s.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.sortie = p.readAllStandardOutput();
    s.erreurs = p.readAllStandardError();
    return s;
}

// Resolves symbolic links and relative parts, because the program prints canonical absolute paths
// even when it was given a relative one. The path has to exist already: canonicalFilePath gives an
// empty string for a missing one, so callers create the files first.
QByteArray Reel(const QByteArray &chemin)
{
    return QFile::encodeName(QFileInfo(QFile::decodeName(chemin)).canonicalFilePath());
}

// La sortie attendue : la liste du même parcours, faite ici, un chemin par ligne (ou fini
// par l'octet nul).
QByteArray ListeAttendue(const QByteArray &dossier, char fin = '\n')
{
    // The walk runs in the test process with the catalogue's own code, so comparing with it checks
    // what the program does around the walk: arguments, path shown and bytes written. The order of
    // the walk itself is compared with ParcoursDeReference in ordreDuParcours.
    TCatalogue c;
    c.Parcours(dossier);
    QByteArray texte;
    // Follows the chain from Premier, so the text keeps the order of the catalogue. The terminator
    // comes after each name, the last one included, and an empty catalogue gives an empty text
    // rather than a lone newline.
    for (const TElement *e = c.Premier; e; e = e->Suivant)
        texte += e->Nom + fin;
    return texte;
}

// Ce que le programme écrit quand sa sortie est un terminal (un pseudo-terminal à nous, brut :
// ni écho ni saut de ligne récrit).
QByteArray SortieSurTerminal(const QStringList &arguments)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process, where it could bring signals with it.
    const int maitre = posix_openpt(O_RDWR | O_NOCTTY);
    // The text returned on failure holds no terminator, so the count made by listeSurTerminal
    // fails and the cause can be read in its output.
    if (maitre < 0 || grantpt(maitre) != 0 || unlockpt(maitre) != 0)
        return "pas de pseudo-terminal";
    const int esclave = open(ptsname(maitre), O_RDWR | O_NOCTTY);
    termios brut{};
    tcgetattr(esclave, &brut);
    // With output processing left on, the terminal would turn each newline into a carriage return
    // and a newline, and listeSurTerminal, which refuses control bytes other than the terminator,
    // would fail on a byte the program never wrote.
    cfmakeraw(&brut);
    tcsetattr(esclave, TCSANOW, &brut);
    // dup2 replaces the pipe that QProcess had put on standard output, so the result of Lance has
    // nothing to show and is dropped. Nobody reads the master end until the child has finished, so
    // the list has to fit in the terminal's buffer; a longer one would block the program until the
    // timeout of Lance.
    Lance(arguments, {}, [esclave] { dup2(esclave, STDOUT_FILENO); });
    close(esclave); // le dernier bout fermé, la lecture finit une fois tout lu
    QByteArray sortie;
    char tampon[4096];
    // Once the slave ends are closed, Linux reports the end on the master as an error rather than
    // as a zero count. Testing for more than zero takes both as the end.
    for (ssize_t n; (n = read(maitre, tampon, sizeof tampon)) > 0;)
        sortie.append(tampon, n);
    close(maitre);
    return sortie;
}

// En root les droits ne s'appliquent pas : le programme tourne alors sous « nobody ».
void DevientPersonne()
{
    // The order matters: supplementary groups and group go first, because after setuid the process
    // no longer has the right to change them. _exit leaves the forked child without running the
    // exit handlers inherited from the test. Its status 126 matches none of the expected ones, so
    // a refused change of user shows up as a failure.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(126);
}

void PeuDeDescripteurs()
{
    // Sets the soft and the hard limit together, so an ordinary process cannot raise its allowance
    // again. The 64 descriptors include the three standard streams.
    const rlimit limite{64, 64};
    if (setrlimit(RLIMIT_NOFILE, &limite) != 0)
        _exit(126);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. A slot ending in _data fills the table of the slot with the same name, which is then
// called once per row. The tests share no state: those that need files build their own tree, so
// one can be run alone.
class TstListe : public QObject
{
    Q_OBJECT
private slots:
    void version();
    void aide();
    void aideEntiere_data();
    void aideEntiere();
    void optionInconnue();
    void fautes_data();
    void fautes();
    void diaporamaSansEcran_data();
    void diaporamaSansEcran();
    void analyse_data();
    void analyse();
    void optionsDuDiaporama_data();
    void optionsDuDiaporama();
    void dureeEtVitesse_data();
    void dureeEtVitesse();
    void heures_data();
    void heures();
    void dureeDuFondu_data();
    void dureeDuFondu();
    void listeDEffets_data();
    void listeDEffets();
    void ecranChoisi_data();
    void ecranChoisi();
    void liste_data();
    void liste();
    void nomsInsolites();
    void listeNulle();
    void listeSurTerminal();
    void tousFormats_data();
    void tousFormats();
    void departIntrouvable_data();
    void departIntrouvable();
    void nomsNeutralises_data();
    void nomsNeutralises();
    void dossiersIlisibles_data();
    void dossiersIlisibles();
    void arbreProfondPeuDeDescripteurs();
    void arbreTouffuPeuDeDescripteurs();
    void ordreDuParcours_data();
    void ordreDuParcours();
    void sortieImpossible();
};

void TstListe::version()
{
    // SansEcran leaves no display to connect to, so the answer must come before anything graphical
    // is opened.
    const TSortie s = Lance({QStringLiteral("--version")});
    QCOMPARE(s.code, 0);
    QCOMPARE(s.sortie, QByteArray("Pivorelle 1.0\n"));
    QCOMPARE(s.erreurs, QByteArray());
}

void TstListe::aide()
{
    const TSortie s = Lance({QStringLiteral("--help")});
    QCOMPARE(s.code, 0);
    const QString texte = QString::fromUtf8(s.sortie);
    QVERIFY2(texte.startsWith(QStringLiteral("Utilisation : pivorelle")), s.sortie.constData());
    QVERIFY(texte.contains(QStringLiteral("--list [DOSSIER]")));
    QVERIFY(texte.contains(QStringLiteral("dossier courant")));
    QVERIFY(texte.contains(QStringLiteral("--all-formats")));
    QVERIFY(texte.contains(QStringLiteral("--fit")));
    for (const char *option : {"--shuffle", "--fullscreen", "--keys", "--photos"})
        QVERIFY2(texte.contains(QLatin1String(option)), option);
    QCOMPARE(s.erreurs, QByteArray());
}

// L'aide est une interface : chaque octet en reste fixé par tests/fixtures/aide.txt.
void TstListe::aideEntiere_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--help") << QStringList{"--help"};
    QTest::newRow("-h") << QStringList{"-h"};
    // Help wins over options read before it. In the next row it comes first, so the unknown option
    // behind it is never judged and the status stays 0.
    QTest::newRow("après des options") << QStringList{"--fit", "--list", "--help", "a"};
    QTest::newRow("avant une faute") << QStringList{"--help", "--inconnue"};
}

void TstListe::aideEntiere()
{
    QFETCH(QStringList, arguments);
    QFile fixe(QStringLiteral(FIXTURES "/aide.txt"));
    QVERIFY(fixe.open(QIODevice::ReadOnly));
    const TSortie s = Lance(arguments);
    QCOMPARE(s.code, 0);
    QCOMPARE(s.sortie, fixe.readAll());
    QCOMPARE(s.erreurs, QByteArray());
}

// Chaque faute de la ligne : son message entier, le renvoi à l'aide, le statut 2, rien sur
// la sortie ; une option d'un seul tiret passe d'abord par Qt.
void TstListe::fautes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("inconnue") << QStringList{"--inconnue", "a"}
                              << QStringLiteral("option inconnue « --inconnue »");
    QTest::newRow("d'un tiret, avec --list")
        << QStringList{"--list", "-x"} << QStringLiteral("option inconnue « -x »");
    // The same fault as the row above but without --list, so the argument reaches Qt, which leaves
    // the options it does not know. Both paths must end in the same message.
    QTest::newRow("d'un tiret, après Qt")
        << QStringList{"-x", "a"} << QStringLiteral("option inconnue « -x »");
    QTest::newRow("une valeur à une option seule")
        << QStringList{"--fit=1"} << QStringLiteral("option inconnue « --fit=1 »");
    QTest::newRow("--null sans --list")
        << QStringList{"--null", "a"} << QStringLiteral("l'option --null ne va qu'avec --list");
    // The folder ends the reading of the options, so the --list behind it is ignored and --null
    // stands alone, as in the row before.
    QTest::newRow("--null, --list après le dossier")
        << QStringList{"--null", "a", "--list"}
        << QStringLiteral("l'option --null ne va qu'avec --list");

    // The end of the message is shared by the rows on --order. An empty value leaves two spaces
    // between the quotation marks, which the expected text has to keep.
    const QString ordres = QStringLiteral("n'est ni random, ni shuffle, ni name, ni date");
    QTest::newRow("--order sans valeur")
        << QStringList{"--order"} << QStringLiteral("l'option --order demande une valeur (ORDRE)");
    QTest::newRow("--order vide") << QStringList{"--order=", "a"}
                                  << QStringLiteral("la valeur «  » de --order ") + ordres;
    QTest::newRow("--order d'une autre casse")
        << QStringList{"--order", "Name", "a"}
        << QStringLiteral("la valeur « Name » de --order ") + ordres;
    const QString duree = QStringLiteral("de --duration n'est pas un nombre entier de 1 à 86400");
    const QString vitesse = QStringLiteral("de --speed n'est pas un nombre entier de 1 à 20");
    // 0 and 86401 lie just outside the range; the others are not plain digits, save the last,
    // which exceeds a 32-bit integer and must be refused rather than wrapped into a valid number.
    // The value is joined with an equals sign here, while --fade below takes it as a separate
    // argument.
    for (const char *mauvaise : {"0", "86401", "-3", "+5", "2.5", "3s", "", "99999999999"})
        QTest::addRow("--duration %s", mauvaise)
            << QStringList{QStringLiteral("--duration=") + QLatin1String(mauvaise), "a"}
            << QStringLiteral("la valeur « %1 » ").arg(QLatin1String(mauvaise)) + duree;
    for (const char *mauvaise : {"0", "21", "vite"})
        QTest::addRow("--speed %s", mauvaise)
            << QStringList{"--start", "--speed", mauvaise, "a"}
            << QStringLiteral("la valeur « %1 » ").arg(QLatin1String(mauvaise)) + vitesse;
    // 0.19 would be 190 ms and 10.001 would be 10001 ms, one step beyond the bounds of 200 and
    // 10000. 1.2345 is refused for its fourth decimal, since three are the finest step accepted.
    // The last value is a digit outside ASCII. As a separate argument, -1 must be reported as a
    // bad value of --fade and not as an unknown option.
    for (const char *mauvaise : {"0.19", "10.001", "0", "-1", "+1", "1.", ".5", "1.2345", "1e0",
                                 "1 ", "1,5,", "", "un", "99999999999", "٣"})
        QTest::addRow("--fade « %s »", mauvaise)
            << QStringList{"--fade", QString::fromUtf8(mauvaise), "a"}
            << QStringLiteral("la valeur « %1 » de --fade n'est pas un nombre de secondes de 0.2 "
                              "à 10 (ainsi : 1.5)")
                   .arg(QString::fromUtf8(mauvaise));
    QTest::newRow("--effects sans liste")
        << QStringList{"--effects"}
        << QStringLiteral("l'option --effects demande une valeur (LISTE)");
    // The numbers stop at 27, a range must rise, and both of its ends are required. Empty items,
    // spaces, signs and double ranges are refused, as is a bound too large for an integer, alone
    // or as the end of a range.
    for (const char *liste : {"", "0", "28", "3-1", "1-", "-3", "a", "1,,2", ",1", " 1", "1-2-3",
                              "+3", "1.5", "99999999999", "1-99999999999", "٣"})
        QTest::addRow("--effects « %s »", liste)
            << QStringList{"--effects", QString::fromUtf8(liste), "a"}
            << QStringLiteral("la valeur « %1 » de --effects n'est pas une liste d'effets de 1 "
                              "à 27 (ainsi : 1-13,21)")
                   .arg(QString::fromUtf8(liste));
    // Hours stop at 23 and minutes at 59, and minutes need two digits. Two equal times are
    // refused, as they could mean an empty day as well as a full one. An hour of one digit is not
    // a fault: heures_data uses 7:15.
    for (const char *plage : {"", "8-22", "08:00", "08:00-", "24:00-07:00", "08:60-09:00",
                              "08:0-09:00", "08:00-08:00", "08:00 - 22:00", "8h00-22h00"})
        QTest::addRow("--hours « %s »", plage)
            << QStringList{"--hours", QString::fromUtf8(plage), "a"}
            << QStringLiteral("la valeur « %1 » de --hours n'est pas une plage HH:MM-HH:MM de "
                              "deux heures différentes (ainsi : 08:00-22:30)")
                   .arg(QString::fromUtf8(plage));
    QTest::newRow("--hours sans valeur")
        << QStringList{"--hours"}
        << QStringLiteral("l'option --hours demande une valeur (HH:MM-HH:MM)");
    QTest::newRow("--screen 0") << QStringList{"--screen", "0", "a"}
                                << QStringLiteral("la valeur « 0 » de --screen n'est pas un "
                                                  "nombre entier de 1 à 99");
    QTest::newRow("--screen=-1") << QStringList{"--screen=-1"}
                                 << QStringLiteral("la valeur « -1 » de --screen n'est pas un "
                                                   "nombre entier de 1 à 99");
    QTest::newRow("--screen sans valeur")
        << QStringList{"--screen"} << QStringLiteral("l'option --screen demande une valeur (N)");
    // Le greffon sans écran n'en a qu'un : le deuxième n'est pas là au départ.
    QTest::newRow("--screen au-delà des écrans")
        << QStringList{"--screen", "2", "a"}
        << QStringLiteral("l'écran 2 n'existe pas : il n'y en a qu'un");
}

void TstListe::fautes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir vide;
    QProcessEnvironment env = SansEcran();
    // Some rows need a platform that starts: --screen 2 is judged against the screens really
    // present, and a single-dash option passes through Qt. The offscreen plugin gives one without
    // a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Wayland clients look for their socket in this folder. Pointing it at an empty one keeps a
    // running session out of the test.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), vide.path());
    const TSortie s = Lance(arguments, vide.path(), {}, QStringLiteral(PIVORELLE), env);
    QCOMPARE(s.code, 2);
    // Compares the whole of standard error, so a stray warning from Qt or a second message fails
    // the row as surely as a wrong text.
    QCOMPARE(QString::fromUtf8(s.erreurs),
             QStringLiteral("pivorelle : %1\nEssayez « pivorelle --help ».\n").arg(message));
    QCOMPARE(s.sortie, QByteArray());
}

void TstListe::optionInconnue()
{
    // A lone unknown option, with no folder behind it, must still stop with status 2 and point to
    // the help; only that pointer is looked for, the full wording being checked in fautes.
    QProcessEnvironment env = SansEcran();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const TSortie s = Lance({QStringLiteral("--inconnue")}, {}, {}, QStringLiteral(PIVORELLE), env);
    QCOMPARE(s.code, 2);
    QVERIFY2(s.erreurs.contains("--help"), s.erreurs.constData());
    QCOMPARE(s.sortie, QByteArray());
}

void TstListe::diaporamaSansEcran_data()
{
    // Le serveur X nommé n'existe pas, et aucun Wayland n'est à portée.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("message");
    const QString suite =
        QStringLiteral(" ; le diaporama demande un écran. --list, --help et --version s'en "
                       "passent.\n");
    // A null display leaves the variable unset, which the program reports in the same words as an
    // empty one.
    QTest::newRow("sans DISPLAY") << QStringList() << QString()
                                  << QStringLiteral(
                                         "pivorelle : aucun écran n'est nommé (DISPLAY est vide)") +
                                         suite;
    QTest::newRow("DISPLAY vers nulle part")
        << QStringList{"photos"} << QStringLiteral(":4711")
        << QStringLiteral("pivorelle : l'écran « :4711 » (DISPLAY) ne répond pas") + suite;
    // DISPLAY names :0 and the argument names :4712. The message must speak of :4712, because the
    // command line wins over the environment, and must say that the name came from -display.
    QTest::newRow("-display vers nulle part")
        << QStringList{"-display", ":4712", "photos"} << QStringLiteral(":0")
        << QStringLiteral("pivorelle : l'écran « :4712 » (-display) ne répond pas") + suite;
    // Asking for xcb by name does not get round the check: without DISPLAY the message is the same
    // as in the first row.
    QTest::newRow("-platform xcb, sans DISPLAY")
        << QStringList{"-platform", "xcb"} << QString()
        << QStringLiteral("pivorelle : aucun écran n'est nommé (DISPLAY est vide)") + suite;
}

// Qt finirait par un abandon (statut 134) et un message anglais : le programme le dit avant.
void TstListe::diaporamaSansEcran()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(QString, message);
    QTemporaryDir vide;
    QProcessEnvironment env = SansEcran();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), vide.path());
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    const TSortie s = Lance(arguments, vide.path(), {}, QStringLiteral(PIVORELLE), env);
    // A missing screen gives status 1, kept apart from the status 2 of a faulty command line.
    QCOMPARE(s.code, 1);
    QCOMPARE(QString::fromUtf8(s.erreurs), message);
    QCOMPARE(s.sortie, QByteArray());
}

// Comme le programme d'origine, seul le premier paramètre compte : ce qui suit le dossier
// est ignoré, options comprises.
// La ligne de commande « pivorelle ARGUMENTS… » lue par le programme.
static TLigne Analyse(const QStringList &arguments)
{
    // Builds the argument vector as main would receive it, program name first. The pointers in
    // argv lead into these byte arrays, which must outlive the call. The callers use the returned
    // TLigne once they are gone, so nothing in it may point back into argv.
    QByteArrayList octets{"pivorelle"};
    for (const QString &a : arguments)
        octets << a.toUtf8();
    std::vector<char *> argv;
    for (QByteArray &a : octets)
        argv.push_back(a.data());
    // The C convention wants argv[argc] to be null; the count passed below comes from octets and
    // so leaves this entry out.
    argv.push_back(nullptr);
    return AnalyseLigne(int(octets.size()), argv.data());
}

void TstListe::analyse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("dossier");

    // An empty folder stands for none given; the mode is then still the slideshow.
    QTest::newRow("rien") << QStringList{} << int(TLigne::Diaporama) << QByteArray();
    QTest::newRow("dossier") << QStringList{"a"} << int(TLigne::Diaporama) << QByteArray("a");
    QTest::newRow("deux dossiers")
        << QStringList{"a", "b"} << int(TLigne::Diaporama) << QByteArray("a");
    QTest::newRow("--list après le dossier")
        << QStringList{"a", "--list"} << int(TLigne::Diaporama) << QByteArray("a");
    QTest::newRow("option inconnue après le dossier")
        << QStringList{"a", "--inconnue"} << int(TLigne::Diaporama) << QByteArray("a");
    QTest::newRow("--list puis deux dossiers")
        << QStringList{"--list", "a", "b"} << int(TLigne::Liste) << QByteArray("a");
    // After the double dash, an argument starting with a dash is a folder name, and the second one
    // is ignored like anything behind the folder.
    QTest::newRow("-- puis -x") << QStringList{"--", "-x", "-y"} << int(TLigne::Diaporama)
                                << QByteArray("-x");
    // Reading stops at the unknown option, so the folder behind it is never stored. In the last
    // row the fault of --null is only known once the line has been read, which is why Dossier
    // still holds a there.
    QTest::newRow("option inconnue avant")
        << QStringList{"--inconnue", "a"} << int(TLigne::Faute) << QByteArray();
    QTest::newRow("--null avec --list")
        << QStringList{"--null", "--list", "a"} << int(TLigne::Liste) << QByteArray("a");
    QTest::newRow("--null sans --list")
        << QStringList{"--null", "a"} << int(TLigne::Faute) << QByteArray("a");
}

void TstListe::analyse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QFETCH(QByteArray, dossier);

    const TLigne ligne = Analyse(arguments);
    QCOMPARE(int(ligne.mode), mode);
    QCOMPARE(ligne.Dossier, dossier);
}

// Chaque option du diaporama allume son seul champ ; --photos les allume tous. Sans
// option, aucun : le programme d'origine.
void TstListe::optionsDuDiaporama_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("allumees"); // T : tous formats, A : ajuste, M, P, K, L

    QTest::newRow("aucune") << QStringList{"a"} << "";
    QTest::newRow("--shuffle") << QStringList{"--shuffle", "a"} << "M";
    QTest::newRow("--fullscreen") << QStringList{"--fullscreen"} << "P";
    QTest::newRow("--keys") << QStringList{"--keys", "a"} << "K";
    // --photos turns on T, A, M, P and K. The letters S, O, L and X appear only when their own
    // option is given, as the rows further down show.
    QTest::newRow("--photos") << QStringList{"--photos", "a"} << "TAMPK";
    QTest::newRow("--photos avec --list") << QStringList{"--list", "--photos"} << "TAMPK";
    QTest::newRow("mêlées") << QStringList{"--keys", "--fit", "--shuffle"} << "AMK";
    QTest::newRow("après le dossier") << QStringList{"a", "--photos"} << "";
    QTest::newRow("--start") << QStringList{"--start", "a"} << "S";
    QTest::newRow("--once, le tour de l'ordre choisi") << QStringList{"--once"} << "O";
    // --photos stands between the two others, which shows that it adds its fields without
    // resetting those already set, and that a later option still counts.
    QTest::newRow("--photos n'éteint pas les autres")
        << QStringList{"--start", "--photos", "--once"} << "TAMPKSO";
    QTest::newRow("--caption") << QStringList{"--caption", "a"} << "L";
    QTest::newRow("--caption, --photos") << QStringList{"--photos", "--caption"} << "TAMPKL";
    QTest::newRow("--photos n'éteint pas --caption")
        << QStringList{"--start", "--caption", "--photos"} << "TAMPKSL";
    QTest::newRow("--kiosk") << QStringList{"--kiosk", "a"} << "X";
    QTest::newRow("--kiosk, --photos")
        << QStringList{"--photos", "--kiosk", "--start"} << "TAMPKSX";
}

void TstListe::optionsDuDiaporama()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, allumees);

    const TOptions o = Analyse(arguments).Options;
    QString vues;
    // The order of this table fixes the order of the letters, whatever the order of the arguments:
    // --keys --fit --shuffle gives AMK. Expected strings must follow it, so a new option belongs
    // at a fixed place here and in the rows.
    for (const auto &[allumee, lettre] : {std::pair{o.TousFormats, 'T'},
                                          {o.Ajuste, 'A'},
                                          {o.Melange, 'M'},
                                          {o.PleinEcran, 'P'},
                                          {o.Touches, 'K'},
                                          {o.Demarre, 'S'},
                                          {o.UnTour, 'O'},
                                          {o.Legende, 'L'},
                                          {o.Kiosque, 'X'}})
        if (allumee)
            vues += QLatin1Char(lettre);
    QCOMPARE(vues, allumees);
    // None of the rows gives a duration or a speed, and 0 is the value that means not given. It
    // lies outside both accepted ranges, so it cannot be confused with a choice.
    QCOMPARE(o.Duree, 0);
    QCOMPARE(o.Vitesse, 0);
}

// Durée et vitesse : leurs bornes, sous les deux formes, et --photos qui les garde.
void TstListe::dureeEtVitesse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("duree");
    QTest::addColumn<int>("vitesse");

    QTest::newRow("bornes basses") << QStringList{"--duration", "1", "--speed=1"} << 1 << 1;
    QTest::newRow("bornes hautes")
        << QStringList{"--duration=86400", "--speed", "20"} << 86400 << 20;
    QTest::newRow("au-delà de la boîte") << QStringList{"--duration", "300", "a"} << 300 << 0;
    QTest::newRow("zéros devant") << QStringList{"--speed", "007"} << 0 << 7;
    // A repeated option overwrites the earlier value: 5, then 9, leaves 9. The speed, never named,
    // stays at 0.
    QTest::newRow("la dernière vaut") << QStringList{"--duration=5", "--duration=9"} << 9 << 0;
    QTest::newRow("avec --photos après")
        << QStringList{"--duration", "300", "--speed", "4", "--photos"} << 300 << 4;
}

void TstListe::dureeEtVitesse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, duree);
    QFETCH(int, vitesse);

    const TLigne ligne = Analyse(arguments);
    QCOMPARE(int(ligne.mode), int(TLigne::Diaporama));
    QCOMPARE(ligne.Options.Duree, duree);
    QCOMPARE(ligne.Options.Vitesse, vitesse);
}

// --hours : la plage lue, puis ouverte ou non à chaque heure ; une plage peut passer minuit.
void TstListe::heures_data()
{
    QTest::addColumn<QString>("plage");
    QTest::addColumn<QTime>("heure");
    QTest::addColumn<bool>("ouverte");
    // The start belongs to the range and the end does not: 22:29:59 is open and 22:30 is closed.
    // When the end comes before the start the range runs over midnight, so 22:00-7:15 holds 23:00,
    // 0:00 and 7:14 but neither 7:15 nor 12:00.
    const QString jour = QStringLiteral("08:00-22:30"), nuit = QStringLiteral("22:00-7:15");
    QTest::newRow("jour, au début") << jour << QTime(8, 0) << true;
    QTest::newRow("jour, juste avant") << jour << QTime(7, 59, 59) << false;
    QTest::newRow("jour, la dernière minute") << jour << QTime(22, 29, 59) << true;
    QTest::newRow("jour, à la fin") << jour << QTime(22, 30) << false;
    QTest::newRow("jour, à minuit") << jour << QTime(0, 0) << false;
    QTest::newRow("passe minuit, le soir") << nuit << QTime(23, 0) << true;
    QTest::newRow("passe minuit, à minuit") << nuit << QTime(0, 0) << true;
    QTest::newRow("passe minuit, le matin") << nuit << QTime(7, 14) << true;
    QTest::newRow("passe minuit, à la fin") << nuit << QTime(7, 15) << false;
    QTest::newRow("passe minuit, le jour") << nuit << QTime(12, 0) << false;
    // The shortest range possible, and one that ends exactly at midnight: 00:00 is smaller than
    // 23:59, so it counts as passing midnight and 23:59:30 falls inside.
    QTest::newRow("une minute") << QStringLiteral("23:59-00:00") << QTime(23, 59, 30) << true;
}

void TstListe::heures()
{
    QFETCH(QString, plage);
    QFETCH(QTime, heure);
    QFETCH(bool, ouverte);
    const TLigne ligne = Analyse({QStringLiteral("--hours=") + plage, QStringLiteral("a")});
    QCOMPARE(int(ligne.mode), int(TLigne::Diaporama));
    // Must come before the next line, which dereferences Heures. QVERIFY leaves the function when
    // it fails, so an absent range ends the test there instead of being dereferenced.
    QVERIFY(ligne.Options.Heures);
    QCOMPARE(ligne.Options.Heures->Ouvert(heure), ouverte);
    QVERIFY(!Analyse({QStringLiteral("a")}).Options.Heures);
}

// --fade : des secondes, décimales après un point ou une virgule, en millisecondes ; une
// seconde sans elle.
void TstListe::dureeDuFondu_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("millisecondes");

    QTest::newRow("sans") << QStringList{"a"} << 1000;
    QTest::newRow("borne basse") << QStringList{"--fade", "0.2"} << 200;
    QTest::newRow("borne haute, après =") << QStringList{"--fade=10"} << 10000;
    QTest::newRow("virgule") << QStringList{"--fade", "2,5"} << 2500;
    // The decimals are worth tenths, hundredths and thousandths of a second: 1.234 gives 1000 +
    // 234 = 1234 ms, and below, 03.50 gives 3000 + 500 = 3500 ms, with neither the zero in front
    // nor the one behind counting.
    QTest::newRow("à la milliseconde") << QStringList{"--fade", "1.234", "a"} << 1234;
    QTest::newRow("zéros") << QStringList{"--fade", "03.50"} << 3500;
    QTest::newRow("gardée par --photos") << QStringList{"--fade", "4", "--photos"} << 4000;
}

void TstListe::dureeDuFondu()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, millisecondes);

    const TLigne ligne = Analyse(arguments);
    // Compared before the duration, so that a refused value shows its message in the report rather
    // than a bare wrong number.
    QCOMPARE(ligne.Message, QString());
    QCOMPARE(ligne.Options.DureeFondu, millisecondes);
}

void TstListe::listeDEffets_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<int>>("effets");
    // An empty list is how the absence of --effects is seen.
    QTest::newRow("sans") << QStringList{"a"} << QList<int>{};
    QTest::newRow("un, zéros devant") << QStringList{"--effects", "027"} << QList<int>{27};
    // 1-3 brings 1, 2 and 3, the lone 2 is already there, 26-27 brings two more and 5-5 is a range
    // of one. Sorted and without repeats, that leaves 1, 2, 3, 5, 21, 26, 27, although 21 was
    // written first.
    QTest::newRow("plages et numéros, en ordre, une fois")
        << QStringList{"--effects=21,1-3,2,26-27,5-5"} << QList<int>{1, 2, 3, 5, 21, 26, 27};
    QTest::newRow("toute la table") << QStringList{"--effects", "1-27"} << [] {
        QList<int> v;
        for (int n = 1; n <= 27; ++n)
            v << n;
        return v;
    }();
    // A second --effects replaces the first instead of adding to it, hence 2 alone and not 1 and
    // 2.
    QTest::newRow("la dernière liste")
        << QStringList{"--effects", "1", "--effects", "2"} << QList<int>{2};
    QTest::newRow("gardée par --photos")
        << QStringList{"--effects", "4", "--photos"} << QList<int>{4};
}

// La liste de --effects : chaque effet nommé, une fois, en ordre.
void TstListe::listeDEffets()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<int>, effets);
    const TLigne ligne = Analyse(arguments);
    QCOMPARE(int(ligne.mode), int(TLigne::Diaporama));
    // Copies Effets in its own iteration order, without sorting, so the comparison also proves
    // that the effects come out in rising order.
    QCOMPARE(QList<int>(ligne.Options.Effets.begin(), ligne.Options.Effets.end()), effets);
}

void TstListe::ecranChoisi_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("ecran");
    QTest::addColumn<bool>("pleinEcran");
    // Screen 0 means that none was chosen, since accepted numbers start at 1. Choosing a screen
    // does not turn on full screen; --photos does, before or after --screen, and keeps the chosen
    // number.
    QTest::newRow("sans --screen") << QStringList{"--fullscreen"} << 0 << true;
    QTest::newRow("--screen 2") << QStringList{"--screen", "2", "a"} << 2 << false;
    QTest::newRow("--screen=12") << QStringList{"--screen=12"} << 12 << false;
    QTest::newRow("--screen avant --photos")
        << QStringList{"--screen", "2", "--photos"} << 2 << true;
    QTest::newRow("--photos avant --screen") << QStringList{"--photos", "--screen=3"} << 3 << true;
}

void TstListe::ecranChoisi()
{
    QFETCH(QStringList, arguments);
    const TLigne l = Analyse(arguments);
    QCOMPARE(l.mode, TLigne::Diaporama);
    QTEST(l.Options.Ecran, "ecran");
    QTEST(l.Options.PleinEcran, "pleinEcran");
}

void TstListe::liste_data()
{
    // « @ » : la racine du bac à sable.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("travail");
    QTest::addColumn<QByteArray>("parcouru");
    // The mark is replaced in the arguments and in the working folder. The last column names,
    // relative to the sandbox, the folder whose walk gives the expected list, so an absolute path,
    // a relative one and the current folder must all give the same output.
    QTest::newRow("absolu") << QStringList{"--list", "@/arbre"} << "@" << QByteArray("arbre");
    QTest::newRow("relatif") << QStringList{"--list", "arbre"} << "@" << QByteArray("arbre");
    QTest::newRow("dossier courant") << QStringList{"--list"} << "@/arbre" << QByteArray("arbre");
    QTest::newRow("après --") << QStringList{"--list", "--", "-x"} << "@" << QByteArray("-x");
    QTest::newRow("sans image") << QStringList{"--list", "vide"} << "@" << QByteArray("vide");
    // Behind the folder nothing is read any more: neither the unknown option nor --help changes
    // the result.
    QTest::newRow("suite ignorée") << QStringList{"--list", "arbre", "vide", "--inconnue", "--help"}
                                   << "@" << QByteArray("arbre");
}

void TstListe::liste()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, travail);
    QFETCH(QByteArray, parcouru);
    TBacASable bac;
    // Five files under arbre must be kept: a.bmp, b.BMP, c.Bmp, d.bmp and e.bmp; x.txt must not.
    // The count checked below keeps the test from passing on two lists that are equal but both
    // wrong or empty.
    for (const char *f : {"arbre/a.bmp", "arbre/S1/b.BMP", "arbre/S1/S2/c.Bmp", "arbre/S1/x.txt",
                          "arbre/d.bmp", "arbre/X.BMP/e.bmp", "-x/f.bmp"})
        bac.Fichier(f);
    bac.Dossier("vide");
    const QString racine = QFile::decodeName(Reel(bac.Racine()));
    arguments.replaceInStrings(QStringLiteral("@"), racine);
    travail.replace(QLatin1Char('@'), racine);

    // The expected paths start from the canonical folder even in the relative rows, because that
    // is the form in which the program prints them.
    const QByteArray attendu = ListeAttendue(Reel(bac.Chemin(parcouru)));
    // Le dossier X.BMP est parcouru, pas retenu.
    QCOMPARE(attendu.count('\n'), parcouru == "arbre" ? 5 : parcouru == "-x" ? 1 : 0);
    const TSortie s = Lance(arguments, travail);
    QCOMPARE(s.erreurs, QByteArray());
    QCOMPARE(s.code, 0);
    QCOMPARE(s.sortie, attendu);
}

void TstListe::nomsInsolites()
{
    // Les octets des noms ressortent tels quels, saut de ligne compris.
    TBacASable bac;
    const QByteArrayList relatifs{"<b>gras</b> \"x\".bmp", "deux\nlignes.bmp", "\xe9t\xe9 \xff.bmp",
                                  "l'album/d\xc3\xa9j\xc3\xa0.BMP"};
    for (const QByteArray &r : relatifs)
        bac.Fichier("arbre/" + r);
    const QByteArray arbre = Reel(bac.Chemin("arbre"));
    // Removes the file by its raw bytes when the function ends, including an early return from a
    // failed check. Its name is not valid UTF-8 and would not survive a passage through QString.
    // Being declared after bac, it is destroyed first, while the sandbox still exists.
    struct TEfface
    {
        QByteArray nom;
        ~TEfface() { unlink(nom.constData()); }
    } efface{arbre + "/\xe9t\xe9 \xff.bmp"};

    const QByteArray attendu = ListeAttendue(arbre);
    // Makes sure the four names really are in the expected list, so that a name lost by the walk
    // on both sides does not pass unnoticed.
    for (const QByteArray &r : relatifs)
        QVERIFY(attendu.contains(arbre + '/' + r + '\n'));
    const TSortie s = Lance({QStringLiteral("--list"), QFile::decodeName(arbre)});
    QCOMPARE(s.code, 0);
    QCOMPARE(s.sortie, attendu);
}

// --null : chaque chemin fini par l'octet nul, pour xargs -0 ; un saut de ligne dans un nom
// n'y fait plus deux chemins.
void TstListe::listeNulle()
{
    TBacASable bac;
    // The first name is a folder ending in a newline. Listed by lines it would read as two paths,
    // the second being /important.bmp, an absolute path to a quite different file.
    for (const char *r : {"x\n/important.bmp", "deux\nlignes.bmp", "simple.bmp"})
        bac.Fichier(QByteArray("arbre/") + r);
    const QByteArray arbre = Reel(bac.Chemin("arbre"));
    const QByteArray attendu = ListeAttendue(arbre, '\0');
    // Three files give three terminators, although two of the paths also contain a newline.
    QCOMPARE(attendu.count('\0'), 3);
    const TSortie s =
        Lance({QStringLiteral("--list"), QStringLiteral("--null"), QFile::decodeName(arbre)});
    QCOMPARE(s.code, 0);
    QCOMPARE(s.sortie, attendu);
}

// Sur un terminal, comme ls et find : ce qui ne s'imprime pas devient « ? » (commandes,
// échappements, octets qui ne sont pas de l'UTF-8) ; le reste, accents compris, est tel quel.
void TstListe::listeSurTerminal()
{
    TBacASable bac;
    // Each pair holds the raw name and the one expected on screen. A character takes a single
    // question mark however many bytes it has, so the two bytes of U+009B give one, while a byte
    // that is not UTF-8 gives one of its own. The literal for U+009B is cut in two because the
    // digits 31 would otherwise be read as part of the hexadecimal escape.
    const QList<QPair<QByteArray, QByteArray>> noms{
        {"x\n", "x?"}, // un dossier : sa ligne en nommerait une autre
        {"e\x1b[31mrouge.bmp", "e?[31mrouge.bmp"},
        {"\xc2\x9b"
         "31m.bmp",
         "?31m.bmp"}, // l'échappement de huit bits, U+009B
        {"\xe9t\xe9.bmp", "?t?.bmp"},
        {"tab\tulation.bmp", "tab?ulation.bmp"},
        {"d\xc3\xa9j\xc3\xa0.bmp", "d\xc3\xa9j\xc3\xa0.bmp"},
    };
    bac.Fichier("arbre/x\n/a.bmp");
    for (const auto &nom : noms)
        if (nom.first != "x\n")
            bac.Fichier("arbre/" + nom.first);
    const QByteArray arbre = Reel(bac.Chemin("arbre"));
    // Both terminators are tried, because --null must not switch off the replacement when the
    // output is a terminal.
    for (const QStringList &arguments :
         {QStringList{"--list", QFile::decodeName(arbre)},
          QStringList{"--list", "--null", QFile::decodeName(arbre)}}) {
        const QByteArray sortie = SortieSurTerminal(arguments);
        const char fin = arguments.contains("--null") ? '\0' : '\n';
        // Six names, six terminators. A newline left in the folder name would make seven in the
        // line mode.
        QCOMPARE(sortie.count(fin), qsizetype(noms.size()));
        for (const auto &[brut, montre] : noms) {
            const QByteArray chemin = arbre + '/' + montre + (brut == "x\n" ? "/a.bmp" : "");
            QVERIFY2(sortie.contains(chemin + fin), chemin.toPercentEncoding().constData());
        }
        // Looks for the control bytes from 1 to 31 other than the terminator. With --null the
        // terminator is 0, so even a newline is refused there.
        for (char c = 1; c < 32; ++c)
            QVERIFY2(c == fin || !sortie.contains(c), QByteArray::number(c).constData());
    }
    // Vers un tube, les octets restent tels quels.
    QVERIFY(
        Lance({QStringLiteral("--list"), QFile::decodeName(arbre)}).sortie.contains("\x1b[31m"));
}

void TstListe::tousFormats_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("photos");
    QTest::newRow("sans l'option") << QStringList{"--list"} << false;
    QTest::newRow("--list --all-formats") << QStringList{"--list", "--all-formats"} << true;
    QTest::newRow("--all-formats --list") << QStringList{"--all-formats", "--list"} << true;
    QTest::newRow("avec --fit") << QStringList{"--fit", "--list", "--all-formats"} << true;
    QTest::newRow("--fit seule") << QStringList{"--list", "--fit"} << false;
}

void TstListe::tousFormats()
{
    QFETCH(QStringList, options);
    QFETCH(bool, photos);
    TBacASable bac;
    // The bitmaps are expected in every row, with or without the option; the last one shows that a
    // folder named like a photo is entered in both cases.
    const QByteArrayList bitmaps{"a.bmp", "S/b.BMP", "album.jpg/c.Bmp"};
    // Un dossier au nom de photo (album.jpg) est parcouru, jamais retenu.
    const QByteArrayList retenues{"d.jpg",   "E.JPG",  "f.jpeg", "G.JpEg", "S/h.png",
                                  "S/I.PNG", "j.gif",  "k.webp", "L.WEBP", "m.tif",
                                  "n.tiff",  "O.TIFF", "x.y.gif"};
    // Ce qu'enregistrent les navigateurs (.jpe, .jfif) et les PNG animés ; icônes, curseurs, SVG,
    // JPEG XL, RAW.
    const QByteArrayList retenuesAussi{"r.jpe",    "S/T.JFIF",  "v.jfif",  "W.APNG",
                                       "S/x.apng", "s.svg",     "S/i.ico", "C.CUR",
                                       "p.jxl",    "IMG_1.CR2", "S/d.dng", "n.NEF"};
    // Names that come close without matching: no dot before the letters, an extension one letter
    // too long or too short, or another suffix behind it. Only the end of the name counts, so
    // a.jpg.txt is left out while x.y.gif above is kept.
    const QByteArrayList sosies{"a.jpg.txt", "photo.jpgx", "xjpg",   "jpeg",      "p.pngg",
                                "q.tifff",   "r.jp",       "s.svgz", "t.gif.bak", "S/u.webp~",
                                "jfif",      "y.apngx",    "z.jfi",  "ico"};
    for (const QByteArray &nom : bitmaps + retenues + retenuesAussi + sosies)
        bac.Fichier("arbre/" + nom);
    const QByteArray arbre = Reel(bac.Chemin("arbre"));

    const TSortie s = Lance(options + QStringList{QFile::decodeName(arbre)});
    QCOMPARE(s.erreurs, QByteArray());
    QCOMPARE(s.code, 0);
    QByteArrayList attendues;
    for (const QByteArray &nom : photos ? bitmaps + retenues + retenuesAussi : bitmaps)
        attendues.append(arbre + '/' + nom);
    // Both sides are sorted because only the choice of files matters here; the order has its own
    // test in ordreDuParcours.
    std::sort(attendues.begin(), attendues.end());
    QByteArrayList lignes = s.sortie.split('\n');
    // Splitting after the final newline leaves an empty last piece. Taking it off and checking it
    // also proves that the output ends with a newline.
    QCOMPARE(lignes.takeLast(), QByteArray());
    std::sort(lignes.begin(), lignes.end());
    QCOMPARE(lignes, attendues);
}

void TstListe::departIntrouvable_data()
{
    QTest::addColumn<QString>("depart");
    QTest::addColumn<QString>("montre"); // sur la sortie d'erreur ; vide : tel quel
    QTest::newRow("absent") << QStringLiteral("absent") << QString();
    QTest::newRow("absent absolu") << QStringLiteral("@/nulle/part") << QString();
    // A file given as the starting folder is refused with the same message as a missing one.
    QTest::newRow("fichier") << QStringLiteral("photo.bmp") << QString();
    QTest::newRow("balises") << QStringLiteral("<b>été</b>") << QString();
    // Un nom qui retitrerait le terminal, sonnerait et forgerait une seconde ligne.
    QTest::newRow("commandes") << QStringLiteral("a\x1b]0;titre\x07\r\n\x1b[31mb")
                               << QStringLiteral("a\\x1b]0;titre\\x07\\x0d\\x0a\\x1b[31mb");
    // Here code points above 0x7f are written with four digits after u, and the backslash already
    // in the name is doubled, so that a name containing the text of an escape cannot be taken for
    // an escaped character.
    QTest::newRow("huit bits et sens forcé") << QStringLiteral("\u009b31m\u202e\u2066\\x")
                                             << QStringLiteral("\\u009b31m\\u202e\\u2066\\\\x");
}

void TstListe::departIntrouvable()
{
    QFETCH(QString, depart);
    QFETCH(QString, montre);
    TBacASable bac;
    bac.Fichier("photo.bmp");
    depart.replace(QLatin1Char('@'), QFile::decodeName(bac.Racine()));
    const TSortie s = Lance({QStringLiteral("--list"), depart}, QFile::decodeName(bac.Racine()));
    QCOMPARE(s.code, 1);
    QCOMPARE(s.sortie, QByteArray());
    const QString nom = montre.isEmpty() ? depart : montre;
    const QByteArray message =
        (QStringLiteral("Le répertoire ") + nom + QStringLiteral(" n'existe pas !\n")).toUtf8();
    QVERIFY2(s.erreurs.endsWith(message), s.erreurs.constData());
    // One newline in all, the one that closes the message: the carriage return and newline hidden
    // in a name must not make a second line.
    QCOMPARE(s.erreurs.count('\n'), 1);
}

void TstListe::nomsNeutralises_data()
{
    QTest::addColumn<QByteArray>("nom");
    QTest::addColumn<QString>("montre"); // sur la sortie d'erreur
    QTest::addColumn<QString>("boite");  // vide : le nom lu comme UTF-8
    QTest::newRow("accents") << QByteArray("d\xc3\xa9j\xc3\xa0 vu") << QStringLiteral("déjà vu")
                             << QString();
    QTest::newRow("C0 et DEL") << QByteArray("\x1b[31m\x07\r\n\t\x7f\x01")
                               << QStringLiteral("\\x1b[31m\\x07\\x0d\\x0a\\x09\\x7f\\x01")
                               << QString();
    // Two bytes such as c2 9b are decoded first and shown as the single code point U+009B, not as
    // two escaped bytes. U+00A0, just beyond that block, moves no terminal and stays.
    QTest::newRow("C1, l'espace insécable reste")
        << QByteArray("\xc2\x9b\xc2\x85\xc2\x9f\xc2\xa0")
        << QStringLiteral("\\u009b\\u0085\\u009f\u00a0") << QString();
    // Les forçages et isolats ; la marque de gauche à droite (U+200E) ne renverse rien.
    QTest::newRow("sens d'écriture")
        << QByteArray("\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9\xe2\x80\x8e")
        << QStringLiteral("\\u202a\\u202e\\u2066\\u2069\u200e") << QString();
    QTest::newRow("barre oblique inverse")
        << QByteArray("a\\b\\x41") << QStringLiteral("a\\\\b\\\\x41") << QString();
    // A byte outside UTF-8 takes the two-digit form on the error output, which keeps its value,
    // while a box only shows the replacement character: e9 74 e9 becomes \xe9t\xe9 on one side and
    // two such marks around a t on the other.
    QTest::newRow("octets hors UTF-8")
        << QByteArray("\xe9t\xe9 \xff\x80") << QStringLiteral("\\xe9t\\xe9 \\xff\\x80")
        << QStringLiteral("\ufffdt\ufffd \ufffd\ufffd");
    // Trop longue, demi-caractère, au-delà de U+10FFFF, coupée : chaque octet à part.
    QTest::newRow("suites mal formées")
        << QByteArray("\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82")
        << QStringLiteral("\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80\\xe2\\x82")
        << QString(11, QChar::ReplacementCharacter);
    // A true U+FFFD in a name must stay as it is, and not be mistaken for the mark of an
    // undecodable byte, or the name could not be rebuilt from the text.
    QTest::newRow("hors du plan de base, et un vrai U+FFFD")
        << QByteArray("\xf0\x9f\x98\x80\xf0\x90\x82\x80\xef\xbf\xbd")
        << QStringLiteral("\U0001F600\U00010080\ufffd") << QString();
}

// Ce qui mènerait un terminal devient un échappement visible, les octets hors UTF-8 compris ;
// printf '%b' de bash rend le nom, octet pour octet. Une boîte montre le nom lisible.
void TstListe::nomsNeutralises()
{
    QFETCH(QByteArray, nom);
    QFETCH(QString, boite);
    // The text made here has to remember the undecodable bytes, because Neutralise receives
    // nothing else and must still give them back one by one. PourUneBoite starts from the same
    // text and lets go of that detail.
    const QString texte = Plateforme::NomEnTexte(nom);
    const QString montre = Plateforme::Neutralise(texte);
    QTEST(montre, "montre");
    QCOMPARE(Plateforme::PourUneBoite(texte), boite.isEmpty() ? QString::fromUtf8(nom) : boite);
    // The text goes in as the first positional parameter, the underscore filling the place of the
    // command name, so bash does not interpret it as part of the script. printf writes code points
    // in the encoding of the locale, so bash, which inherits the environment of the test, needs a
    // UTF-8 one for the bytes to match.
    QProcess bash;
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("printf %b \"$1\""),
                                        QStringLiteral("_"), montre});
    QVERIFY(bash.waitForFinished(30000));
    QCOMPARE(bash.readAllStandardOutput(), nom);
}

void TstListe::dossiersIlisibles_data()
{
    QTest::addColumn<int>("droits");
    // The modes are octal. 0311 allows entering the folder but not reading its names; 0644 allows
    // reading the names but not reaching what they designate. Owner and others lack the same right
    // in these rows, so the result is the same whether or not the test runs as root.
    QTest::newRow("aucun droit") << 0000;
    QTest::newRow("sans lecture") << 0311;
    QTest::newRow("sans traversée") << 0644;
}

void TstListe::dossiersIlisibles()
{
    QFETCH(int, droits);
    TBacASable bac;
    for (const char *f : {"arbre/avant.bmp", "arbre/ferme/dedans.bmp", "arbre/ferme/sous/x.bmp",
                          "arbre/ouvert/apres.bmp"})
        bac.Fichier(f);
    // Le programme est copié dans le bac : « nobody » doit pouvoir le lancer.
    const QString programme = QFile::decodeName(bac.Chemin("pivorelle"));
    QVERIFY(QFile::copy(QStringLiteral(PIVORELLE), programme));
    // The other user must be able to cross the root of the sandbox to reach both the copied
    // program and the tree.
    QCOMPARE(chmod(bac.Racine().constData(), 0755), 0);
    QCOMPARE(chmod(programme.toUtf8().constData(), 0755), 0);
    // Comes after the files are created, since nothing could be added under the folder once it is
    // closed.
    QCOMPARE(chmod(bac.Chemin("arbre/ferme").constData(), mode_t(droits)), 0);

    const QByteArray arbre = Reel(bac.Chemin("arbre"));
    const TSortie s = Lance({QStringLiteral("--list"), QStringLiteral("arbre")},
                            QFile::decodeName(bac.Racine()), DevientPersonne, programme);
    // A folder that cannot be read is passed over without a message and without changing the
    // status; the image in ouvert shows that the walk goes on beside it.
    QCOMPARE(s.erreurs, QByteArray());
    QCOMPARE(s.code, 0);
    QByteArrayList lignes = s.sortie.split('\n');
    std::sort(lignes.begin(), lignes.end());
    // The empty string is the piece left behind the last newline; sorting brings it to the front.
    QCOMPARE(lignes, QByteArrayList({"", arbre + "/avant.bmp", arbre + "/ouvert/apres.bmp"}));
}

void TstListe::arbreProfondPeuDeDescripteurs()
{
    // Un descripteur gardé par niveau épuiserait les 64 permis bien avant le fond.
    constexpr int profondeur = 1500;
    TBacASable bac;
    const QByteArray racine = Reel(bac.Racine());
    bac.ArbreProfond(profondeur);

    const TSortie s =
        Lance({QStringLiteral("--list"), QFile::decodeName(racine)}, {}, PeuDeDescripteurs);
    QCOMPARE(s.erreurs, QByteArray());
    QCOMPARE(s.code, 0);
    // The folder part is 1500 times /d, that is 3000 bytes, which stays below the 4096 that Linux
    // accepts for a path. The depth given to ArbreProfond and the one repeated here must remain
    // the same.
    QCOMPARE(s.sortie, racine + QByteArray("/d").repeated(profondeur) + "/fond.bmp\n");
}

// Chaque niveau a deux sous-dossiers : tant que le second n'est pas lu, le descripteur du
// niveau reste utile. Faute d'en avoir assez, les plus profonds s'ouvrent depuis la racine,
// et rien n'est perdu.
void TstListe::arbreTouffuPeuDeDescripteurs()
{
    TBacASable bac;
    QByteArray niveau = "arbre";
    // Each turn puts one image in a and one in z, then goes down into m, which lies beside them.
    // The folders left waiting at the upper levels far outnumber the 64 descriptors allowed.
    for (int i = 0; i < 200; ++i) {
        bac.Fichier(niveau + "/a/" + QByteArray::number(i) + ".bmp");
        bac.Fichier(niveau + "/z/" + QByteArray::number(i) + ".bmp");
        niveau += "/m";
    }
    const QByteArray arbre = Reel(bac.Chemin("arbre"));
    // The reference walk runs in the test process, which keeps its usual limit; only the child is
    // held to 64 descriptors. Two images on each of 200 levels give the 400 checked below.
    const QByteArrayList attendu = ParcoursDeReference(arbre);
    QCOMPARE(attendu.size(), 400);

    const TSortie s =
        Lance({QStringLiteral("--list"), QFile::decodeName(arbre)}, {}, PeuDeDescripteurs);
    QCOMPARE(s.erreurs, QByteArray());
    QCOMPARE(s.code, 0);
    QCOMPARE(s.sortie, attendu.join('\n') + '\n');
}

void TstListe::ordreDuParcours_data()
{
    // Le plan de l'arbre : « chemin » un fichier, « chemin/ » un dossier, « chemin -> cible »
    // un lien, « chemin 0311 » les droits d'un dossier, posés en dernier.
    QTest::addColumn<QStringList>("plan");
    QTest::addColumn<bool>("tousFormats");
    QTest::newRow("emboîté") << QStringList{"a.bmp",
                                            "S1/b.BMP",
                                            "S1/S2/c.Bmp",
                                            "S1/S2/S3/d.bmp",
                                            "S1/x.txt",
                                            "e.bmp",
                                            "S4/S5/S6/f.bmp",
                                            "S4/g.bmp",
                                            "S7/",
                                            "S1/S2/S3/S8/h.bmp"}
                             << false;
    // One file in three is a .txt, so 200 of the 300 remain, to which the 40 folders add two
    // images each: 280 paths, spread over one very wide folder and many small ones.
    QStringList large;
    for (int i = 0; i < 300; ++i)
        large << QStringLiteral("f%1.%2").arg(i).arg(i % 3 ? "bmp" : "txt");
    for (int i = 0; i < 40; ++i)
        large << QStringLiteral("D%1/p%1.bmp").arg(i) << QStringLiteral("D%1/E/q.bmp").arg(i);
    QTest::newRow("large") << large << false;
    // Targets are read from the folder that holds the link, hence one more step up for S/l2.BMP.
    // The plan covers links to a file and to a folder, a folder link named like an image, a dead
    // link and a link to itself.
    QTest::newRow("liens") << QStringList{"../ailleurs/p.bmp",
                                          "../ailleurs/S/q.bmp",
                                          "l1.bmp -> ../ailleurs/p.bmp",
                                          "ld -> ../ailleurs",
                                          "ldb.bmp -> ../ailleurs/S",
                                          "mort.bmp -> nulle-part.bmp",
                                          "boucle.bmp -> boucle.bmp",
                                          "S/r.bmp",
                                          "S/l2.BMP -> ../../ailleurs/S/q.bmp"}
                           << false;
    QTest::newRow("cachés") << QStringList{".cache/a.bmp", ".b.bmp",    "v/.c.bmp", "v/d.bmp",
                                           "v/.h/e.bmp",   "v/w/f.bmp", ".bmp"}
                            << false;
    const QStringList commeDesImages{"a.bmp/b.bmp", "B.BMP/c.bmp",     "xbmp",  "ybmp/z.bmp",
                                     "bmp/",        "album.jpg/d.bmp", "e.jpg", "Album.PNG/f.gif"};
    QTest::newRow("dossiers nommés comme des images") << commeDesImages << false;
    QTest::newRow("même chose, tous formats") << commeDesImages << true;
    // The entries with a mode are not files: a space followed by an octal number sets the rights
    // of a folder made by the earlier lines.
    QTest::newRow("illisibles") << QStringList{"ouvert/a.bmp",        "ferme/b.bmp",
                                               "ferme/sous/c.bmp",    "illisible/d.bmp",
                                               "intraversable/e.bmp", "ouvert/f.bmp",
                                               "ferme 0000",          "illisible 0311",
                                               "intraversable 0644"}
                                << false;
}

// La liste de « --list » dans l'ordre d'un parcours de référence tout simple, sur des arbres
// de toutes sortes. En root, le programme tourne sous « nobody », pour que les droits comptent.
void TstListe::ordreDuParcours()
{
    QFETCH(QStringList, plan);
    QFETCH(bool, tousFormats);
    TBacASable bac;
    bac.Dossier("arbre");
    QList<QPair<QByteArray, int>> droits;
    for (const QString &ligne : plan) {
        const QByteArray l = QFile::encodeName(ligne);
        // The arrow is looked for first, because such a line also contains spaces. In ld ->
        // ../ailleurs it stands at 2, so the link is ld and the target starts at 2 + 4 = 6. Next
        // come the final slash, then the space before a mode, and what is left is a file. A file
        // name in a plan therefore cannot hold a space.
        if (const qsizetype fleche = l.indexOf(" -> "); fleche > 0)
            bac.Lien(l.mid(fleche + 4), "arbre/" + l.left(fleche));
        else if (l.endsWith('/'))
            bac.Dossier("arbre/" + l.chopped(1));
        else if (const qsizetype espace = l.indexOf(' '); espace > 0)
            droits << qMakePair("arbre/" + l.left(espace), l.mid(espace + 1).toInt(nullptr, 8));
        else
            bac.Fichier("arbre/" + l);
    }
    // Applied once the whole plan is in place: a folder closed earlier would refuse the files
    // still to be put in it.
    for (const auto &[chemin, mode] : droits)
        QCOMPARE(chmod(bac.Chemin(chemin).constData(), mode_t(mode)), 0);
    const QString programme = QFile::decodeName(bac.Chemin("pivorelle"));
    QVERIFY(QFile::copy(QStringLiteral(PIVORELLE), programme));
    QCOMPARE(chmod(bac.Racine().constData(), 0755), 0);
    QCOMPARE(chmod(programme.toUtf8().constData(), 0755), 0);

    const QByteArray arbre = Reel(bac.Chemin("arbre"));
    const QByteArrayList attendu = ParcoursDeReference(arbre, tousFormats, true);
    QStringList arguments{QStringLiteral("--list"), QFile::decodeName(arbre)};
    if (tousFormats)
        arguments.prepend(QStringLiteral("--all-formats"));
    const TSortie s = Lance(arguments, {}, DevientPersonne, programme);
    QCOMPARE(s.erreurs, QByteArray());
    QCOMPARE(s.code, 0);
    // An empty list must print nothing at all; joining it and adding a newline would expect one
    // blank line.
    QCOMPARE(s.sortie, attendu.isEmpty() ? QByteArray() : attendu.join('\n') + '\n');
}

void TstListe::sortieImpossible()
{
    // Une liste qui n'a pu être écrite n'est pas un succès.
    TBacASable bac;
    for (int i = 0; i < 500; ++i)
        bac.Fichier("image-" + QByteArray::number(i) + ".bmp");
    // Uses QProcess directly, because Lance always reads the output through a pipe and could not
    // send it to a device where writing fails.
    QProcess p;
    p.setProcessEnvironment(SansEcran());
    // On Linux this device refuses every write as if the disk were full. The program may learn of
    // it only when its buffered output is flushed, so its status has to be settled after that.
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(PIVORELLE), {QStringLiteral("--list"), QFile::decodeName(bac.Racine())});
    QVERIFY(p.waitForFinished(60000));
    // Checked before the code, which has no meaning if the program died instead of ending by
    // itself.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
}

// Starts the tests with a QCoreApplication, so the test program itself needs no screen; only the
// children may ask for one. The class is declared in a source file, so the code generated by moc
// has to be included after it.
QTEST_GUILESS_MAIN(TstListe)
#include "tst_liste.moc"
