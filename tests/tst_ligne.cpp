/*
 * Tries the option-table reader on a small table of its own, built at compile time. Lit turns a
 * list of strings into argc and argv, has LitLigne read them with Essai and gives back the TLigne;
 * the actions of --vite and --ordre leave their numbers in two shared variables, which Lit resets
 * first. The rows of valeurs_data pass through Lit in valeurs, which compares both the TLigne and
 * those variables. Faulty tables are refused by static_assert, so a table check grown too lax
 * stops the build.
 */
#include "app/tableligne.h"

#include <QTest>
#include <vector>

// La table des options elle-même, sur une table d'essai : une option seule, une à nombre
// borné, une à choix, une cachée de l'aide. Le programme rend le statut 2 pour toute ligne
// fautive (tst_liste le vérifie) : ici, la faute et son message.
namespace {

// The lambdas of the table capture nothing, so --vite and --ordre write their numbers in these two
// variables. ordre rests at -1 because 0 is already a choice, the first of the list.
int vitesse = 0;
int ordre = -1;

constexpr TOptionLigne Essai[] = {
    {.Nom = "--seule",
     .Aide = "une option sans valeur",
     .Allume = [](TLigne &l) { l.Options.Ajuste = true; }},
    {.Nom = "--vite",
     .Argument = "N",
     .Aide = "une vitesse de 1 à 20",
     .Prend = [](TLigne &, const TValeur &v) { return v.Entier(1, 20, vitesse); }},
    {.Nom = "--ordre",
     .Argument = "random|shuffle|name|date",
     .Aide = "un nom trop long pour sa colonne, et une phrase assez longue pour tenir sur "
             "deux lignes de l'aide, coupée entre deux mots",
     .Prend =
         [](TLigne &, const TValeur &v) {
             return v.Choix({"random", "shuffle", "name", "date"}, ordre);
         }},
    {.Nom = "--cachee", .Allume = [](TLigne &l) { l.Nul = true; }},
    {.Nom = "--help",
     .Aide = "affiche cette aide",
     .Allume = [](TLigne &l) { l.mode = TLigne::Aide; }},
};
static_assert(TableJuste(Essai));

// Ce qui ne se construit pas : une ligne sans action, ou avec les deux, une valeur sans nom
// pour l'aide, deux lignes d'un même nom.
constexpr void (*allume)(TLigne &) = [](TLigne &) {};
constexpr QString (*prend)(TLigne &, const TValeur &) = [](TLigne &, const TValeur &) {
    return QString();
};
constexpr TOptionLigne SansAction[] = {{.Nom = "--a"}};
constexpr TOptionLigne DeuxActions[] = {{.Nom = "--a", .Allume = allume, .Prend = prend}};
constexpr TOptionLigne ValeurSansNom[] = {{.Nom = "--a", .Prend = prend}};
constexpr TOptionLigne Doublon[] = {{.Nom = "--a", .Allume = allume},
                                    {.Nom = "--a", .Allume = allume}};
// Without a dash the name would read like a folder.
constexpr TOptionLigne SansTiret[] = {{.Nom = "a", .Allume = allume}};
// This name is taken: -- ends the options, and what follows it is the folder.
constexpr TOptionLigne FinDesOptions[] = {{.Nom = "--", .Allume = allume}};
// The = parts a name from its value, as in --vite=20, so a name may not hold one.
constexpr TOptionLigne AvecEgal[] = {{.Nom = "--a=1", .Allume = allume}};
static_assert(!TableJuste(SansAction) && !TableJuste(DeuxActions) && !TableJuste(ValeurSansNom) &&
              !TableJuste(Doublon) && !TableJuste(SansTiret) && !TableJuste(FinDesOptions) &&
              !TableJuste(AvecEgal));

TLigne Lit(const QStringList &arguments)
{
    vitesse = 0;
    ordre = -1;
    // argv points into these arrays, so the list must stay alive and unchanged until LitLigne
    // returns. The program name comes first, as main receives it.
    QByteArrayList octets{"pivorelle"};
    for (const QString &a : arguments)
        octets << a.toUtf8();
    std::vector<char *> argv;
    for (QByteArray &a : octets)
        argv.push_back(a.data());
    // A null pointer closes argv as in main; octets.size() leaves it out of the count.
    argv.push_back(nullptr);
    return LitLigne(Essai, int(octets.size()), argv.data());
}

} // namespace

class TstLigne : public QObject
{
    Q_OBJECT
private slots:
    void valeurs_data();
    void valeurs();
    void aide();
};

void TstLigne::valeurs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("vitesse");
    QTest::addColumn<int>("ordre");
    QTest::addColumn<QByteArray>("dossier");
    QTest::addColumn<QString>("faute"); // vide : la ligne va

    const auto hors = [](const char *v) {
        return QStringLiteral("la valeur « %1 » de --vite n'est pas un nombre entier de 1 à 20")
            .arg(QString::fromUtf8(v));
    };
    QTest::newRow("séparée") << QStringList{"--vite", "7", "a"} << 7 << -1 << QByteArray("a") << "";
    QTest::newRow("après =") << QStringList{"--vite=20"} << 20 << -1 << QByteArray() << "";
    QTest::newRow("bornes") << QStringList{"--vite", "1", "--vite", "20"} << 20 << -1
                            << QByteArray() << "";
    QTest::newRow("zéros devant") << QStringList{"--vite", "007"} << 7 << -1 << QByteArray() << "";
    // Only plain digits from 1 to 20 pass: strtol would take " 7" and "+3", and twenty nines
    // overflow 64 bits. A refused value leaves vitesse at the 0 set by Lit.
    for (const char *v : {"0", "21", "abc", "", "7x", " 7", "-3", "+3", "99999999999999999999"})
        QTest::addRow("« %s »", v)
            << QStringList{"--vite", v} << 0 << -1 << QByteArray() << hors(v);
    // Right after --vite, -- is its value and not the end of the options. The fault stops the
    // reading, so "a" does not become the folder.
    QTest::newRow("-- pour valeur")
        << QStringList{"--vite", "--", "a"} << 0 << -1 << QByteArray() << hors("--");
    QTest::newRow("sans valeur") << QStringList{"--vite"} << 0 << -1 << QByteArray()
                                 << QStringLiteral("l'option --vite demande une valeur (N)");
    // name is third in the list given to Choix, counted from 0, hence 2.
    QTest::newRow("un choix") << QStringList{"--ordre", "name", "--vite", "3"} << 3 << 2
                              << QByteArray() << "";
    QTest::newRow("un choix après =")
        << QStringList{"--ordre=date"} << 0 << 3 << QByteArray() << "";
    QTest::newRow("hors des choix")
        << QStringList{"--ordre", "Name"} << 0 << -1 << QByteArray()
        << QStringLiteral("la valeur « Name » de --ordre n'est ni random, ni shuffle, ni name, "
                          "ni date");
    // Reading stops at the folder: the second --vite, though out of range, raises no fault and the
    // speed stays 4.
    QTest::newRow("après le dossier, rien")
        << QStringList{"--vite", "4", "a", "--vite", "0"} << 4 << -1 << QByteArray("a") << "";
    QTest::newRow("après --, un dossier")
        << QStringList{"--", "--vite", "4"} << 0 << -1 << QByteArray("--vite") << "";
    QTest::newRow("une valeur à une option seule")
        << QStringList{"--seule=1"} << 0 << -1 << QByteArray()
        << QStringLiteral("option inconnue « --seule=1 »");
    QTest::newRow("un préfixe n'est pas le nom")
        << QStringList{"--vit=3"} << 0 << -1 << QByteArray()
        << QStringLiteral("option inconnue « --vit=3 »");
}

void TstLigne::valeurs()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, vitesse);
    QFETCH(int, ordre);
    QFETCH(QByteArray, dossier);
    QFETCH(QString, faute);

    const TLigne ligne = Lit(arguments);
    QCOMPARE(ligne.Message, faute);
    QCOMPARE(int(ligne.mode), int(faute.isEmpty() ? TLigne::Diaporama : TLigne::Faute));
    QVERIFY(!ligne.PeutEtreDeQt);
    // The fetched vitesse and ordre hide the shared ones, which :: reaches.
    QCOMPARE(::vitesse, vitesse);
    QCOMPARE(::ordre, ordre);
    QCOMPARE(ligne.Dossier, dossier);
}

// Le nom, puis ce qu'en dit l'aide à la colonne 20, coupé à 76 ; un nom trop long pour sa
// colonne a sa ligne à lui ; une option sans aide n'y paraît pas mais se lit.
void TstLigne::aide()
{
    // The long sentence pins the width: its first line ends at 73 characters, and "longue" would
    // bring it to 80; the second ends at 71, and "entre" would bring it to 77, one too many.
    // Accents count as one character.
    QCOMPARE(
        AideDe(Essai),
        QStringLiteral("  --seule           une option sans valeur\n"
                       "  --vite N          une vitesse de 1 à 20\n"
                       "  --ordre random|shuffle|name|date\n"
                       "                    un nom trop long pour sa colonne, et une phrase assez\n"
                       "                    longue pour tenir sur deux lignes de l'aide, coupée\n"
                       "                    entre deux mots\n"
                       "  --help            affiche cette aide\n"));
    QVERIFY(Lit({"--cachee"}).Nul);
    // --help ends the reading; otherwise --vite without its value would be a fault.
    QCOMPARE(int(Lit({"--help", "--vite"}).mode), int(TLigne::Aide));
}

QTEST_GUILESS_MAIN(TstLigne)
#include "tst_ligne.moc"
