#include "app/ligne.h"
#include "app/ordre.h"
#include "app/tirage.h"
#include "catalogue/catalogue.h"
#include "display/legende.h"
#include "images/dateprise.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>

// Les dates de prise de vue lues dans les métadonnées, et les ordres de --order.
class TstOrdre : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void ligne_data();
    void ligne();
    void dates_data();
    void dates();
    void legendes_data();
    void legendes();
    void heureDuFichier();
    void parInstant();
    void parNom();
    void parDate();
    void enBoucle();
    void renouvele();
    void renouveleMelange();
    void renouveleEcartees();
    void ecarteesDeLOrdreFixe();
};

namespace {

QByteArray Date(const char *nom)
{
    return QByteArrayLiteral(FIXTURES "/dates/") + nom;
}

// Une copie dont l'heure de modification est donnée : loin des dates de prise de vue.
QByteArray Copie(const QTemporaryDir &dossier, const QByteArray &source, const QString &nom,
                 const QDateTime &heure)
{
    const QString chemin = dossier.filePath(nom);
    if (!QFile::copy(QFile::decodeName(source), chemin))
        return {};
    QFile f(chemin);
    if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(heure, QFileDevice::FileModificationTime))
        return {};
    return QFile::encodeName(chemin);
}

std::vector<QByteArray> Chemins(const QTemporaryDir &dossier, const QStringList &noms)
{
    std::vector<QByteArray> chemins;
    for (const QString &nom : noms)
        chemins.push_back(QFile::encodeName(dossier.filePath(nom)));
    return chemins;
}

} // namespace

void TstOrdre::initTestCase()
{
    // Une date sans décalage est celle du lieu : un fuseau loin du temps universel le montre.
    qputenv("TZ", "Europe/Paris");
    tzset();
}

void TstOrdre::ligne_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("ordre");
    QTest::addColumn<bool>("melange");

    QTest::newRow("aucune") << QStringList{} << int(TOrdre::Tirage) << false;
    QTest::newRow("random") << QStringList{"--order", "random"} << int(TOrdre::Tirage) << false;
    QTest::newRow("shuffle") << QStringList{"--order=shuffle"} << int(TOrdre::Tirage) << true;
    QTest::newRow("--shuffle, sa forme courte")
        << QStringList{"--shuffle"} << int(TOrdre::Tirage) << true;
    QTest::newRow("name") << QStringList{"--order", "name"} << int(TOrdre::Nom) << false;
    QTest::newRow("date") << QStringList{"--order=date"} << int(TOrdre::Date) << false;
    QTest::newRow("la dernière l'emporte")
        << QStringList{"--order", "date", "--shuffle", "--order", "random"} << int(TOrdre::Tirage)
        << false;
    QTest::newRow("--shuffle l'emporte aussi")
        << QStringList{"--order", "name", "--shuffle"} << int(TOrdre::Tirage) << true;
    QTest::newRow("--once ne mélange rien")
        << QStringList{"--order", "name", "--once"} << int(TOrdre::Nom) << false;
    QTest::newRow("--photos garde l'ordre")
        << QStringList{"--order", "name", "--photos"} << int(TOrdre::Nom) << true;
    QTest::newRow("--photos puis un ordre")
        << QStringList{"--photos", "--order", "date"} << int(TOrdre::Date) << false;
}

void TstOrdre::ligne()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, ordre);
    QFETCH(bool, melange);
    QList<QByteArray> octets{"pivorelle"};
    for (const QString &a : arguments)
        octets << a.toUtf8();
    std::vector<char *> argv;
    for (QByteArray &a : octets)
        argv.push_back(a.data());
    const TLigne l = AnalyseLigne(int(argv.size()), argv.data());
    QCOMPARE(l.mode, TLigne::Diaporama);
    QCOMPARE(int(l.Options.Ordre), ordre);
    QCOMPARE(l.Options.Melange, melange);
}

void TstOrdre::dates_data()
{
    QTest::addColumn<QByteArray>("fichier");
    QTest::addColumn<QString>("attendue"); // ISO 8601 ; sans décalage, l'heure du lieu

    QTest::newRow("JPEG, après un XMP") << Date("jpeg.jpg") << "2001-02-03T04:05:06";
    QTest::newRow("JPEG Motorola, décalage")
        << Date("jpeg-decalage.jpg") << "2010-06-15T12:00:00+02:00";
    QTest::newRow("PNG eXIf, décalage négatif") << Date("png.png") << "2003-04-05T06:07:08-05:30";
    QTest::newRow("PNG d'ImageMagick, eXIf après IDAT")
        << Date("imagemagick.png") << "2010-06-15T12:00:00+02:00";
    QTest::newRow("WebP d'ImageMagick") << Date("imagemagick.webp") << "2010-06-15T12:00:00+02:00";
    QTest::newRow("WebP EXIF") << Date("webp.webp") << "2004-05-06T07:08:09Z";
    QTest::newRow("TIFF, IFD d'EXIF") << Date("tiff.tif") << "2005-06-07T08:09:10+09:00";
    QTest::newRow("HEIF, élément Exif") << Date("heif.heic") << "2006-07-08T09:10:11+01:00";
    // Un RAW fait comme un TIFF : le lecteur de dates du TIFF.
    QTest::newRow("CR2, IFD d'EXIF")
        << QByteArrayLiteral(FIXTURES "/photos/canon.cr2") << "2024-05-01T10:20:30";
    QTest::newRow("sans EXIF") << Date("sans-exif.jpg") << QString();
    QTest::newRow("date vide") << Date("date-vide.jpg") << QString();
    QTest::newRow("IFD hors du bloc") << Date("hostile-pointeur.jpg") << QString();
    QTest::newRow("texte plus long que le bloc") << Date("hostile-compte.jpg") << QString();
    QTest::newRow("APP1 plus long que le fichier") << Date("hostile-app1.jpg") << QString();
    QTest::newRow("eXIf plus long que le fichier") << Date("hostile-exif.png") << QString();
    QTest::newRow("iloc hors du fichier") << Date("hostile-iloc.heic") << QString();
    QTest::newRow("iloc trop long") << Date("hostile-longueur.heic") << QString();
    QTest::newRow("TIFF, 65 535 entrées annoncées") << Date("hostile-tiff.tif") << QString();
    // À défaut de DateTimeOriginal, DateTimeDigitized, puis l'XMP : photoshop:DateCreated,
    // puis xmp:CreateDate, dans chaque conteneur.
    QTest::newRow("DateTimeOriginal avant CreateDate")
        << Date("original-et-createdate.jpg") << "2008-01-02T03:04:05";
    QTest::newRow("CreateDate seule, son décalage")
        << Date("createdate.jpg") << "2011-02-03T04:05:06-03:00";
    QTest::newRow("CreateDate avant l'XMP")
        << Date("createdate-et-xmp.jpg") << "2011-02-03T04:05:06";
    QTest::newRow("XMP photoshop:DateCreated")
        << Date("xmp-photoshop.jpg") << "2012-03-04T05:06:07+05:00";
    QTest::newRow("XMP photoshop:DateCreated avant xmp:CreateDate")
        << Date("xmp-deux.jpg") << "2014-05-06T07:08:09-02:00"; // à la seconde
    QTest::newRow("XMP d'un PNG (iTXt), xmp:CreateDate en élément")
        << Date("xmp-createdate.png") << "2016-07-08T09:10:00Z";
    QTest::newRow("XMP d'un WebP, sans décalage") << Date("xmp.webp") << "2017-08-09T10:11:12";
    QTest::newRow("XMP d'un TIFF (étiquette 700)")
        << Date("xmp.tif") << "2018-09-10T11:12:13-07:00";
    QTest::newRow("XMP d'un HEIF (élément mime)")
        << Date("xmp.heic") << "2019-10-11T12:13:14+01:00";
    QTest::newRow("XMP, le jour sans l'heure") << Date("xmp-jour.jpg") << QString();
    QTest::newRow("XMP aux entités en cascade") << Date("hostile-xmp-entites.jpg") << QString();
    QTest::newRow("fichier absent") << Date("absent.jpg") << QString();
    QTest::newRow("un dossier") << QByteArrayLiteral(FIXTURES "/dates") << QString();
}

void TstOrdre::dates()
{
    QFETCH(QByteArray, fichier);
    QFETCH(QString, attendue);
    const std::optional<qint64> date = DatePrise(fichier);
    if (attendue.isEmpty()) {
        QVERIFY2(!date, qPrintable(QDateTime::fromSecsSinceEpoch(date.value_or(0)).toString()));
        return;
    }
    QVERIFY(date);
    QCOMPARE(QDateTime::fromSecsSinceEpoch(*date).toUTC(),
             QDateTime::fromString(attendue, Qt::ISODate).toUTC());
}

void TstOrdre::legendes_data()
{
    // La légende dit l'heure écrite, celle du lieu de la prise, quel que soit le fuseau de la
    // machine (ici Paris) ; le décalage ne sert qu'à ranger.
    QTest::addColumn<QByteArray>("fichier");
    QTest::addColumn<QString>("attendue");
    QTest::newRow("Tokyo, +09:00") << Date("tokyo.jpg") << "01/01/2023 05:00";
    QTest::newRow("+02:00") << Date("jpeg-decalage.jpg") << "15/06/2010 12:00";
    QTest::newRow("sans décalage") << Date("jpeg.jpg") << "03/02/2001 04:05";
    QTest::newRow("CreateDate, -03:00") << Date("createdate.jpg") << "03/02/2011 04:05";
    QTest::newRow("XMP, +05:00") << Date("xmp-photoshop.jpg") << "04/03/2012 05:06";
    QTest::newRow("XMP, Z") << Date("xmp-createdate.png") << "08/07/2016 09:10";
}

void TstOrdre::legendes()
{
    QFETCH(QByteArray, fichier);
    QFETCH(QString, attendue);
    const QString nom = QFileInfo(QFile::decodeName(fichier)).fileName();
    QCOMPARE(TexteLegende(fichier, DateDeLegende(fichier)),
             nom + QStringLiteral("  ·  ") + attendue);
}

// Sans date de prise de vue, celle du fichier ; avec, l'heure du fichier ne compte pas.
void TstOrdre::heureDuFichier()
{
    QTemporaryDir dossier;
    const QDateTime heure(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const QByteArray sans = Copie(dossier, Date("sans-exif.jpg"), "sans.jpg", heure);
    const QByteArray avec = Copie(dossier, Date("jpeg-decalage.jpg"), "avec.jpg", heure);
    const QByteArray hostile = Copie(dossier, Date("hostile-iloc.heic"), "h.heic", heure);
    QCOMPARE(DatePriseOuFichier(sans), heure.toSecsSinceEpoch());
    QCOMPARE(DatePriseOuFichier(hostile), heure.toSecsSinceEpoch());
    QCOMPARE(DatePriseOuFichier(avec),
             QDateTime(QDate(2010, 6, 15), QTime(10, 0), Qt::UTC).toSecsSinceEpoch());
    QCOMPARE(DatePriseOuFichier(QFile::encodeName(dossier.filePath("absent.jpg"))), 0);
    // La légende d'une photo sans date de prise de vue : celle du fichier, à l'heure locale.
    QCOMPARE(TexteLegende(sans, DateDeLegende(sans)),
             QStringLiteral("sans.jpg  ·  02/01/2020 04:04"));
    QVERIFY(!DateDeLegende(QFile::encodeName(dossier.filePath("absent.jpg"))).isValid());
}

// L'ordre est celui des instants, non des heures écrites : à Tokyo, le 1er janvier à 5 h, c'est
// encore le 31 décembre à 20 h à Londres, avant 20 h 30.
void TstOrdre::parInstant()
{
    QTemporaryDir dossier;
    const QDateTime heure(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    Copie(dossier, Date("londres.jpg"), "a.jpg", heure);
    Copie(dossier, Date("tokyo.jpg"), "b.jpg", heure);
    QCOMPARE(Range(Chemins(dossier, {"a.jpg", "b.jpg"}), TOrdre::Date),
             Chemins(dossier, {"b.jpg", "a.jpg"}));
}

// Les nombres comptés comme tels, dossier par dossier : un dossier et son contenu ensemble.
void TstOrdre::parNom()
{
    QTemporaryDir dossier;
    const QStringList attendu = {
        "a/2.jpg",        "a/10.jpg",        "a b/1.jpg", "b/photo 9.jpg", "b/photo 10.jpg",
        "b/Photo 10.jpg", "b/photo 100.jpg", "b10/x.jpg", "é.jpg",         "f.jpg"};
    const QStringList desordre = {"b/photo 100.jpg", "f.jpg",         "a/10.jpg",  "b10/x.jpg",
                                  "b/photo 10.jpg",  "é.jpg",         "a b/1.jpg", "a/2.jpg",
                                  "b/photo 9.jpg",   "b/Photo 10.jpg"};
    QCOMPARE(Range(Chemins(dossier, desordre), TOrdre::Nom), Chemins(dossier, attendu));
    QCOMPARE(Range(Chemins(dossier, desordre), TOrdre::Tirage), Chemins(dossier, desordre));
}

// La plus ancienne d'abord, date de prise de vue ou du fichier ; à date égale, par nom.
void TstOrdre::parDate()
{
    QTemporaryDir dossier;
    const auto le = [](int annee) { return QDateTime(QDate(annee, 1, 1), QTime(), Qt::UTC); };
    // Les heures des fichiers vont à rebours des dates de prise de vue.
    Copie(dossier, Date("heif.heic"), "1.heic", le(2001));
    Copie(dossier, Date("tiff.tif"), "2.tif", le(2002));
    Copie(dossier, Date("png.png"), "3.png", le(2003));
    Copie(dossier, Date("jpeg.jpg"), "4.jpg", le(2004));
    Copie(dossier, Date("sans-exif.jpg"), "5.jpg", le(2002));
    Copie(dossier, Date("hostile-pointeur.jpg"), "6.jpg", le(2002));
    Copie(dossier, Date("sans-exif.jpg"), "7.jpg", le(1999));
    const std::vector<QByteArray> ordre =
        Range(Chemins(dossier, {"1.heic", "2.tif", "3.png", "4.jpg", "5.jpg", "6.jpg", "7.jpg"}),
              TOrdre::Date);
    QCOMPARE(ordre,
             Chemins(dossier, {"7.jpg", "4.jpg", "5.jpg", "6.jpg", "3.png", "2.tif", "1.heic"}));
}

// L'ordre fixe en boucle ; une image écartée n'y revient plus, l'ordre des autres reste.
void TstOrdre::enBoucle()
{
    TCatalogue catalogue;
    for (const char *nom : {"c.bmp", "a.bmp", "b.bmp"})
        catalogue.AjoutElement("d", nom);
    TTirage tirage(catalogue, false);
    tirage.Fixe({"d/a.bmp", "d/b.bmp", "d/c.bmp"});
    tirage.Recommence();
    QByteArrayList vues;
    for (int i = 0; i < 4; ++i)
        vues << tirage.Suivante();
    QCOMPARE(vues, QByteArrayList({"d/a.bmp", "d/b.bmp", "d/c.bmp", "d/a.bmp"}));
    tirage.Ecarte("d/a.bmp");
    QCOMPARE(tirage.Suivante(), "d/b.bmp");
    QCOMPARE(tirage.Suivante(), "d/c.bmp");
    QCOMPARE(tirage.Suivante(), "d/b.bmp");
    tirage.Ecarte("d/b.bmp");
    tirage.Ecarte("d/c.bmp");
    QVERIFY(tirage.Epuise());
    // Un nouveau diaporama les reprend toutes, depuis la première.
    tirage.Recommence();
    QCOMPARE(tirage.Suivante(), "d/a.bmp");
}

namespace {

void Remplit(TCatalogue &catalogue, std::initializer_list<const char *> noms)
{
    catalogue.Vide();
    for (const char *nom : noms)
        catalogue.AjoutElement("d", nom);
}

} // namespace

// --watch : la suivante garde sa place dans l'ordre fixe, une nouvelle y prend la sienne,
// une partie en sort.
void TstOrdre::renouvele()
{
    TCatalogue catalogue;
    Remplit(catalogue, {"a.bmp", "c.bmp", "e.bmp"});
    TTirage tirage(catalogue, false);
    tirage.Fixe({"d/a.bmp", "d/c.bmp", "d/e.bmp"});
    tirage.Recommence();
    QCOMPARE(tirage.Suivante(), "d/a.bmp");
    Remplit(catalogue, {"a.bmp", "b.bmp", "e.bmp"});
    tirage.Renouvelle({"d/a.bmp", "d/b.bmp", "d/e.bmp"});
    QByteArrayList vues;
    for (int i = 0; i < 4; ++i)
        vues << tirage.Suivante();
    QCOMPARE(vues, QByteArrayList({"d/b.bmp", "d/e.bmp", "d/a.bmp", "d/b.bmp"}));
    // La suivante (e) reste la suivante quand une autre arrive juste avant elle.
    Remplit(catalogue, {"a.bmp", "b.bmp", "d.bmp", "e.bmp"});
    tirage.Renouvelle({"d/a.bmp", "d/b.bmp", "d/d.bmp", "d/e.bmp"});
    vues.clear();
    for (int i = 0; i < 4; ++i)
        vues << tirage.Suivante();
    QCOMPARE(vues, QByteArrayList({"d/e.bmp", "d/a.bmp", "d/b.bmp", "d/d.bmp"}));
    // Au bout du tour (e rendue), la suite part d'après la dernière rendue : une nouvelle
    // rangée après elle vient tout de suite, pas au tour d'après.
    QCOMPARE(tirage.Suivante(), "d/e.bmp");
    Remplit(catalogue, {"a.bmp", "b.bmp", "d.bmp", "e.bmp", "f.bmp"});
    tirage.Renouvelle({"d/a.bmp", "d/b.bmp", "d/d.bmp", "d/e.bmp", "d/f.bmp"});
    vues.clear();
    for (int i = 0; i < 3; ++i)
        vues << tirage.Suivante();
    QCOMPARE(vues, QByteArrayList({"d/f.bmp", "d/a.bmp", "d/b.bmp"}));
}

// --shuffle : une partie sort du tour en cours ; une nouvelle entre au tour suivant.
void TstOrdre::renouveleMelange()
{
    TCatalogue catalogue;
    Remplit(catalogue, {"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
    TTirage tirage(catalogue, true);
    tirage.Recommence();
    QByteArrayList tour{tirage.Suivante()};
    // Les trois autres restent au tour ; l'une part, une autre arrive.
    QByteArray partie;
    for (const char *c : {"d/a.bmp", "d/b.bmp", "d/c.bmp", "d/d.bmp"})
        if (tour.first() != c && partie.isEmpty())
            partie = c;
    QByteArrayList restent;
    for (const TElement *e = catalogue.Premier; e; e = e->Suivant)
        if (e->Nom != partie)
            restent << e->Nom;
    catalogue.Vide();
    for (const QByteArray &c : restent)
        catalogue.AjoutElement("d", c.mid(2));
    catalogue.AjoutElement("d", "neuve.bmp");
    tirage.Renouvelle({});
    tour << tirage.Suivante() << tirage.Suivante();
    QVERIFY(!tour.contains(partie));
    QVERIFY(!tour.contains("d/neuve.bmp"));
    QCOMPARE(QSet<QByteArray>(tour.begin(), tour.end()).size(), 3);
    QByteArrayList suivant;
    for (int i = 0; i < 4; ++i)
        suivant << tirage.Suivante();
    std::sort(suivant.begin(), suivant.end());
    restent << "d/neuve.bmp";
    std::sort(restent.begin(), restent.end());
    QCOMPARE(suivant, restent);
}

// Les écartées le restent quand la liste change sous elles (les indices se décalent) : plus
// tirées, et pas signalées deux fois ; sorties de la liste puis revenues, elles repartent.
void TstOrdre::renouveleEcartees()
{
    TCatalogue catalogue;
    Remplit(catalogue, {"a.bmp", "b.bmp", "c.bmp"});
    TTirage tirage(catalogue, false);
    tirage.Recommence();
    QVERIFY(tirage.Ecarte("d/b.bmp"));
    Remplit(catalogue, {"0.bmp", "a.bmp", "b.bmp", "c.bmp"});
    tirage.Renouvelle({});
    QVERIFY(!tirage.Ecarte("d/b.bmp"));
    QVERIFY(tirage.Suivante() != "d/b.bmp");
    QVERIFY(tirage.Ecarte("d/0.bmp"));
    QVERIFY(tirage.Ecarte("d/a.bmp"));
    QVERIFY(!tirage.Epuise());
    QVERIFY(tirage.Ecarte("d/c.bmp"));
    QVERIFY(tirage.Epuise());
    // Sortie de la liste puis revenue (réécrite) : une image neuve, tirée de nouveau.
    Remplit(catalogue, {"0.bmp", "a.bmp", "c.bmp"});
    tirage.Renouvelle({});
    Remplit(catalogue, {"0.bmp", "a.bmp", "b.bmp", "c.bmp"});
    tirage.Renouvelle({});
    QVERIFY(!tirage.Epuise());
    QCOMPARE(tirage.Suivante(), "d/b.bmp");
    QVERIFY(tirage.Ecarte("d/b.bmp"));
}

// L'ordre fixe : les écartées, marquées puis ôtées ensemble quand elles en font la moitié, ne
// changent ni l'ordre des autres, ni la suivante, ni la fin du tour (« * » : FinDeTour).
void TstOrdre::ecarteesDeLOrdreFixe()
{
    TCatalogue catalogue;
    std::vector<QByteArray> ordre;
    for (char c = '0'; c <= '9'; ++c) {
        catalogue.AjoutElement("d", QByteArray(1, c));
        ordre.push_back(QByteArray("d/") + c);
    }
    TTirage tirage(catalogue, true);
    tirage.Fixe(ordre);
    tirage.Recommence();
    const auto suite = [&tirage](int n) {
        QByteArray vues;
        for (int i = 0; i < n; ++i) {
            vues += tirage.Suivante().back();
            if (tirage.FinDeTour())
                vues += '*';
        }
        return vues;
    };
    QCOMPARE(suite(3), "012");
    tirage.Ecarte("d/2"); // la dernière rendue
    tirage.Ecarte("d/0"); // une d'avant, cherchée
    QCOMPARE(suite(9), "3456789*13");
    for (const char *c : {"d/4", "d/5", "d/6", "d/7"}) // la moitié passée : resserrée
        tirage.Ecarte(c);
    QCOMPARE(suite(4), "89*13");
    tirage.Ecarte("d/9");
    QCOMPARE(suite(4), "8*138*");
    QVERIFY(!tirage.Epuise());
}

QTEST_GUILESS_MAIN(TstOrdre)
#include "tst_ordre.moc"
