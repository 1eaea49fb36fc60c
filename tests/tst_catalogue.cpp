/*
 * Checks TCatalogue, a doubly linked list of image paths, in two ways: elements added by hand
 * through AjoutElement, and real trees built in a TBacASable and walked by Parcours. After a walk
 * the tests read the list back with Noms and compare it with literal paths or, where the directory
 * order matters, with ParcoursDeReference. Expected paths start from Reel, because the walk yields
 * resolved paths. The clock and the current directory belong to the whole process, so a test that
 * depends on one sets it first, and cleanup releases the clock.
 */
#include "catalogue/catalogue.h"
#include "images/formats.h"
#include "outils/bacasable.h"
#include "outils/reference.h"
#include "platform/dossiers.h"
#include "platform/erreurs.h"
#include "platform/hasard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <climits>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Plateforme;

namespace {

// Follows Suivant from Premier, so the result also proves that the forward links are whole. An
// empty catalogue gives an empty list.
QByteArrayList Noms(const TCatalogue &c)
{
    QByteArrayList noms;
    for (const TElement *e = c.Premier; e; e = e->Suivant)
        noms << e->Nom;
    return noms;
}

// Same walk from Dernier through Precedent. A link set in one direction and forgotten in the other
// shows up when this is compared with Noms.
QByteArrayList ARebours(const TCatalogue &c)
{
    QByteArrayList noms;
    for (const TElement *e = c.Dernier; e; e = e->Precedent)
        noms << e->Nom;
    return noms;
}

// canonicalFilePath resolves links and gives an empty string for a path that does not exist, so
// the file or folder must be created before this is called.
QByteArray Reel(const QByteArray &chemin)
{
    return QFile::encodeName(QFileInfo(QFile::decodeName(chemin)).canonicalFilePath());
}

// L'ordre attendu, pris par un parcours de référence tout simple.
void Reference(const QString &dossier, QByteArrayList &chemins)
{
    // The default arguments apply: bitmaps alone, no photos, and no filter on the rights of other
    // users.
    chemins = ParcoursDeReference(QFile::encodeName(dossier));
}

// Vrai si le fichier s'ouvre par ce chemin.
bool Ouvrable(const QByteArray &chemin)
{
    // The whole path is handed to the system in one call, so a path of PATH_MAX bytes or more
    // fails here even when the file exists.
    const int fd = open(chemin.constData(), O_RDONLY);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

// Les boîtes détournées le temps d'un essai : aucune ne bloque, toutes sont relevées.
class TBoites
{
public:
    TBoites()
    {
        // The handler captures this, so the object has to stay alive during the walk. Its
        // destructor puts an empty handler back, and no later box can write into a dead list.
        Intercepte([this](Boite b, const QString &texte) { vues << qMakePair(b, texte); });
    }
    ~TBoites() { Intercepte({}); }
    QList<QPair<Boite, QString>> vues;
};

} // namespace

// Qt Test finds the slots by name: a slot ending in _data fills the rows of the slot it is named
// after, which then runs once per row.
class TstCatalogue : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each row, even a failed one, so a fixed hour does not leak into the next.
    void cleanup();

    // The tests of this group build the list by hand and touch no folder.
    void uneSeuleImage();
    void ordreDesAjouts();
    void separateur_data();
    void separateur();
    void donneNomTireChaqueMaillon();
    void auDelaDe65535();

    // These walk real trees with Parcours, except sousDossierJamaisParUnLien, which calls
    // OuvreDossier directly.
    void ordreEnProfondeur();
    void dossierCourantApres_data();
    void dossierCourantApres();
    void departIntrouvable_data();
    void departIntrouvable();
    void extension_data();
    void extension();
    void aucuneEntreeSautee_data();
    void aucuneEntreeSautee();
    void dossierNommeBmp_data();
    void dossierNommeBmp();
    void cheminsEntiers();
    void entreesSpeciales_data();
    void entreesSpeciales();
    void nomsInsolites_data();
    void nomsInsolites();
    void arbreTresProfond_data();
    void arbreTresProfond();
    void cheminsAuDelaDeLaLimite();
    void ordreAvecLecteurs_data();
    void ordreAvecLecteurs();
    void dossierDeplaceEnRoute_data();
    void dossierDeplaceEnRoute();
    void sousDossierJamaisParUnLien_data();
    void sousDossierJamaisParUnLien();
    void photosPassees_data();
    void photosPassees();
};

void TstCatalogue::cleanup()
{
    FixeHeure(std::nullopt);
}

// With one element, Premier and Dernier are the same link and have no neighbour. The draw must
// return it at whatever hour seeds the generator, midnight included.
void TstCatalogue::uneSeuleImage()
{
    TCatalogue c;
    c.AjoutElement("/a", "P.BMP");
    QCOMPARE(c.NbElements, 1u);
    QVERIFY(c.Premier);
    QCOMPARE(c.Premier, c.Dernier);
    QVERIFY(!c.Premier->Precedent && !c.Premier->Suivant);
    for (const QTime heure : {QTime(0, 0), QTime(0, 0, 3, 700), QTime(23, 59, 59, 990)}) {
        FixeHeure(heure);
        QCOMPARE(c.DonneNom(), QByteArray("/a/P.BMP"));
    }
}

void TstCatalogue::ordreDesAjouts()
{
    // Un même chemin ajouté deux fois reste deux fois.
    TCatalogue c;
    // Q comes back in last place, so the list read backwards (Q R Q P) differs from the list read
    // forwards and the two directions cannot be confused.
    for (const char *nom : {"P.BMP", "Q.BMP", "R.BMP", "Q.BMP"})
        c.AjoutElement("/a", nom);
    QCOMPARE(c.NbElements, 4u);
    QCOMPARE(Noms(c), QByteArrayList({"/a/P.BMP", "/a/Q.BMP", "/a/R.BMP", "/a/Q.BMP"}));
    QCOMPARE(ARebours(c), QByteArrayList({"/a/Q.BMP", "/a/R.BMP", "/a/Q.BMP", "/a/P.BMP"}));
}

void TstCatalogue::separateur_data()
{
    QTest::addColumn<QByteArray>("dossier");
    QTest::addColumn<QByteArray>("nom");
    QTest::addColumn<QByteArray>("attendu");
    // The separator is added without looking at the end of the folder name: "/" and "P.BMP" give
    // two slashes, which Linux opens like one.
    QTest::newRow("racine") << QByteArray("/") << QByteArray("P.BMP") << QByteArray("//P.BMP");
    QTest::newRow("dossier") << QByteArray("/a/b") << QByteArray("p.bmp")
                             << QByteArray("/a/b/p.bmp");
    QTest::newRow("barre finale") << QByteArray("/a/") << QByteArray("p.bmp")
                                  << QByteArray("/a//p.bmp");
    // The folder takes 602 bytes and the full path 707, so a path held in a 255-byte buffer would
    // come out cut.
    const QByteArray long_ = '/' + QByteArray(300, 'x') + '/' + QByteArray(300, 'y');
    QTest::newRow("plus de 255") << long_ << QByteArray(100, 'z') + ".bmp"
                                 << long_ + '/' + QByteArray(100, 'z') + ".bmp";
}

void TstCatalogue::separateur()
{
    QFETCH(QByteArray, dossier);
    QFETCH(QByteArray, nom);
    QFETCH(QByteArray, attendu);
    TCatalogue c;
    c.AjoutElement(dossier, nom);
    QCOMPARE(c.Premier->Nom, attendu);
}

void TstCatalogue::donneNomTireChaqueMaillon()
{
    // Le tirage suit le générateur réamorcé sur l'heure : on rejoue chaque heure.
    TCatalogue c;
    // The names keep their leading slash because an empty folder plus the separator yields exactly
    // "/P.BMP". Their rank in this list is their rank in the catalogue.
    const QByteArrayList noms{"/P.BMP", "/Q.BMP", "/R.BMP"};
    for (const QByteArray &nom : noms)
        c.AjoutElement({}, nom.mid(1));
    QSet<quint32> tires;
    // Two hundred instants, ten milliseconds apart, cover two seconds of clock and so give the
    // generator many different seeds.
    for (int centiemes = 0; centiemes < 200; ++centiemes) {
        const QTime heure = QTime(13, 7, 0).addMSecs(centiemes * 10);
        FixeHeure(heure);
        Reamorce();
        const quint32 k = Aleatoire(3);
        // The hour is set again so that DonneNom starts from the same instant as the draw just
        // computed. Draw k must then give link k, counted from zero at Premier.
        FixeHeure(heure);
        QCOMPARE(c.DonneNom(), noms.at(k));
        tires << k;
    }
    // Without this check, a range of hours that kept drawing the same link would pass while
    // leaving the ends of the list untested.
    QCOMPARE(tires.size(), 3);
}

void TstCatalogue::auDelaDe65535()
{
    // More than 16 bits can count: a counter of that size would wrap and show 70000 - 65536 = 4464
    // elements.
    constexpr quint32 nombre = 70000;
    TCatalogue c;
    // Each name is its own rank, so the name that comes out tells which link was reached.
    for (quint32 i = 0; i < nombre; ++i)
        c.AjoutElement("/d", QByteArray::number(i));
    QCOMPARE(c.NbElements, nombre);
    QCOMPARE(c.Dernier->Nom, QByteArray("/d/69999"));
    QCOMPARE(quint32(Noms(c).size()), nombre);
    // Un tirage au-delà de 65 535 doit atteindre le bon maillon.
    bool auDela = false;
    // Ranks 65536 to 69999 are about 6 % of the list, so a thousand instants leave ample chance of
    // hitting one. The loop stops at the first hit.
    for (int centiemes = 0; centiemes < 1000 && !auDela; ++centiemes) {
        const QTime heure = QTime(9, 0).addMSecs(centiemes * 10);
        FixeHeure(heure);
        Reamorce();
        const quint32 k = Aleatoire(nombre);
        FixeHeure(heure);
        QCOMPARE(c.DonneNom(), "/d/" + QByteArray::number(k));
        auDela = k > 65535;
    }
    // Fails if the loop ended without testing a high rank, which would otherwise look like
    // success.
    QVERIFY(auDela);
}

// Mixes files and folders on three levels, with S5 holding no image. The system returns entries in
// an order that depends on the file system, so the expected order comes from the reference walk
// and is not written here.
void TstCatalogue::ordreEnProfondeur()
{
    TBacASable bac;
    for (const char *f : {"a.bmp", "S1/b.bmp", "S1/S2/c.bmp", "S1/S2/e.txt", "S1/f.BMP", "d.Bmp",
                          "x.txt", "S3/g.bmp", "S3/S4/h.bmp", "S5/i.txt"})
        bac.Fichier(f);
    const QByteArray arbre = Reel(bac.Racine());
    QByteArrayList attendu;
    Reference(QFile::decodeName(arbre), attendu);
    // Guards against an empty reference matching an empty catalogue: seven of the ten files end in
    // .bmp, whatever the case.
    QCOMPARE(attendu.size(), 7);

    TBoites boites;
    TCatalogue c;
    c.Parcours(arbre);
    QCOMPARE(Noms(c), attendu);
    QVERIFY(boites.vues.isEmpty());
}

// Whatever the starting point and the form of the path, the walk must leave the current directory
// on the parent of the folder it walked, here "@/haut".
void TstCatalogue::dossierCourantApres_data()
{
    QTest::addColumn<QByteArray>("depart"); // vide : le dossier courant
    QTest::addColumn<QByteArray>("courantAvant");
    QTest::newRow("absolu") << QByteArray("@/haut/bas") << QByteArray("/");
    QTest::newRow("relatif") << QByteArray("haut/bas") << QByteArray("@");
    QTest::newRow("aucun") << QByteArray() << QByteArray("@/haut/bas");
}

void TstCatalogue::dossierCourantApres()
{
    QFETCH(QByteArray, depart);
    QFETCH(QByteArray, courantAvant);
    TBacASable bac;
    bac.Fichier("haut/bas/p.bmp");
    const QByteArray racine = Reel(bac.Racine());
    // The sandbox does not exist yet when the rows are written, so "@" holds the place of its root
    // until now.
    depart.replace('@', racine);
    courantAvant.replace('@', racine);
    QCOMPARE(ChangeDossier(courantAvant), 0);

    TBoites boites;
    TCatalogue c;
    c.Parcours(depart);
    // The stored path is absolute even when the start was relative or empty, so it stays valid
    // after the current directory changes.
    QCOMPARE(Noms(c), QByteArrayList{racine + "/haut/bas/p.bmp"});
    QCOMPARE(DossierCourant(), racine + "/haut");
    QVERIFY(boites.vues.isEmpty());
}

// The start "photo.bmp" does exist but is a file, and must be refused just like a missing folder.
// The names with tags or spaces must reach the message unchanged.
void TstCatalogue::departIntrouvable_data()
{
    QTest::addColumn<QByteArray>("depart");
    QTest::newRow("absent") << QByteArray("absent");
    QTest::newRow("absent absolu") << QByteArray("@/nulle/part");
    QTest::newRow("fichier") << QByteArray("photo.bmp");
    QTest::newRow("balises") << QByteArray("<b>gras</b>");
    QTest::newRow("espaces") << QByteArray("mes images");
}

void TstCatalogue::departIntrouvable()
{
    QFETCH(QByteArray, depart);
    TBacASable bac;
    bac.Fichier("photo.bmp");
    // The root is used as given, not through Reel, because the message must repeat the very path
    // that was asked for.
    depart.replace('@', bac.Racine());
    QCOMPARE(ChangeDossier(bac.Racine()), 0);

    TBoites boites;
    TCatalogue c;
    c.Parcours(depart);
    QCOMPARE(boites.vues.size(), 1);
    QCOMPARE(boites.vues.first().first, Boite::Erreur);
    QCOMPARE(boites.vues.first().second, QStringLiteral("Le répertoire ") +
                                             QFile::decodeName(depart) +
                                             QStringLiteral(" n'existe pas !"));
    // A refused start leaves the list empty and the current directory where it was, unlike a walk
    // that succeeds.
    QCOMPARE(c.NbElements, 0u);
    QVERIFY(!c.Premier && !c.Dernier);
    QCOMPARE(DossierCourant(), Reel(bac.Racine()));

    // La demande de fin attend la boucle : elle doit la terminer d'elle-même.
    QTimer garde;
    // If no end was requested, this timer leaves the loop with code 1 after ten seconds: the test
    // then fails on the comparison with 0 instead of hanging.
    garde.setSingleShot(true);
    connect(&garde, &QTimer::timeout, QCoreApplication::instance(),
            [] { QCoreApplication::exit(1); });
    garde.start(10000);
    // Qt ignores an exit asked for before the loop runs, so a return of 0 proves that the request
    // was queued.
    QCOMPARE(QCoreApplication::exec(), 0);
}

// Names of one to three letters are shorter than ".bmp" itself, so a comparison of the ending must
// check the length first. The hidden file shows that a good ending is not enough.
void TstCatalogue::extension_data()
{
    QTest::addColumn<QByteArray>("nom");
    QTest::addColumn<bool>("garde");
    QTest::newRow("minuscules") << QByteArray("photo.bmp") << true;
    QTest::newRow("casse mêlée") << QByteArray("Photo.Bmp") << true;
    QTest::newRow("majuscules") << QByteArray("PHOTO.BMP") << true;
    // Sans le point, le nom ne se lirait jamais : il n'est plus retenu.
    QTest::newRow("sans point") << QByteArray("xbmp") << false;
    QTest::newRow("sans point majuscules") << QByteArray("XBMP") << false;
    QTest::newRow("trois lettres") << QByteArray("bmp") << false;
    QTest::newRow("point et trois lettres") << QByteArray("a.bmp") << true;
    QTest::newRow("deux points") << QByteArray("a..BMP") << true;
    QTest::newRow("deux lettres") << QByteArray("mp") << false;
    QTest::newRow("une lettre") << QByteArray("p") << false;
    QTest::newRow("suivi") << QByteArray("photo.bmpx") << false;
    QTest::newRow("double extension") << QByteArray("photo.bmp.txt") << false;
    QTest::newRow("autre") << QByteArray("photo.png") << false;
    QTest::newRow("caché") << QByteArray(".photo.bmp") << false;
}

void TstCatalogue::extension()
{
    QFETCH(QByteArray, nom);
    QFETCH(bool, garde);
    TBacASable bac;
    bac.Fichier(nom);
    TCatalogue c;
    c.Parcours(bac.Racine());
    // An excluded name must leave the list empty, not merely absent from the first place.
    QCOMPARE(Noms(c), garde ? QByteArrayList{Reel(bac.Racine()) + '/' + nom} : QByteArrayList{});
}

void TstCatalogue::aucuneEntreeSautee_data()
{
    // L'original passait les deux premières entrées sans les voir.
    QTest::addColumn<int>("nombre");
    QTest::newRow("vide") << 0;
    QTest::newRow("une") << 1;
    QTest::newRow("deux") << 2;
    QTest::newRow("trois") << 3;
}

// The counts go from none to three so that losing one or two entries at the start of a folder
// would show. Counting is enough, as the order is not the subject here.
void TstCatalogue::aucuneEntreeSautee()
{
    QFETCH(int, nombre);
    TBacASable bac;
    // Created apart from the files, otherwise the row with none would have no folder to walk.
    bac.Dossier("bas");
    for (int i = 0; i < nombre; ++i)
        bac.Fichier("bas/" + QByteArray::number(i) + ".bmp");
    QCOMPARE(ChangeDossier(bac.Racine()), 0);
    TCatalogue c;
    c.Parcours("bas");
    QCOMPARE(int(c.NbElements), nombre);
    QCOMPARE(DossierCourant(), Reel(bac.Racine()));
}

void TstCatalogue::photosPassees_data()
{
    QTest::addColumn<QByteArrayList>("fichiers");
    QTest::addColumn<bool>("tousFormats");
    QTest::addColumn<quint32>("passees");
    // Of these six, the first three count. "d.jpg.txt" ends in another suffix, "album.heic" is a
    // folder, and "e.BMP" is kept as a bitmap, not passed over.
    const QByteArrayList photos{
        "a.jpg", "sous/B.PNG", "sous/plus/c.webp", "d.jpg.txt", "album.heic/dedans.txt", "e.BMP"};
    QTest::newRow("bitmaps") << photos << false << 3u;
    QTest::newRow("tous formats : retenues, pas passées") << photos << true << 0u;
    QTest::newRow("sans photo") << QByteArrayList{"x.txt", "y/z.bmp"} << false << 0u;
    // Ce que la table des formats connaît, elle le compte aussi.
    QTest::newRow("icônes, curseurs, SVG, JPEG XL, RAW")
        << QByteArrayList{"a.ico",     "sous/B.CUR", "c.svg", "d.svgz", "e.jxl",
                          "IMG_1.CR2", "sous/g.nef", "h.dng", "i.crw"}
        << false << 7u;
}

// Le parcours des bitmaps compte les fichiers au nom de photo qu'il passe, dans tout
// l'arbre ; ni un dossier au nom de photo, ni un nom qui n'en finit pas par un suffixe.
void TstCatalogue::photosPassees()
{
    QFETCH(QByteArrayList, fichiers);
    QFETCH(bool, tousFormats);
    TBacASable bac;
    for (const QByteArray &f : fichiers)
        bac.Fichier(f);
    // Endings placed in Fins make the walk keep the photos, while those placed in Comptees make it
    // only count them. A row fills one of the two, never both.
    TCatalogue c;
    (tousFormats ? c.Fins : c.Comptees) = Photos::FinsDesPhotos();
    // A leftover value that the walk must replace: if it added to it, the rows expecting 0 would
    // show 99.
    c.PhotosPassees = 99;
    c.Parcours(bac.Racine());
    QTEST(c.PhotosPassees, "passees");
}

void TstCatalogue::dossierNommeBmp_data()
{
    QTest::addColumn<bool>("tousFormats");
    QTest::newRow("bitmaps") << false;
    QTest::newRow("tous formats") << true;
}

// Un dossier nommé comme une image est parcouru, jamais pris pour une image.
void TstCatalogue::dossierNommeBmp()
{
    QFETCH(bool, tousFormats);
    TBacASable bac;
    // Each of the four folders holds one bitmap, so an image missing from the result points to a
    // folder taken for a file or skipped.
    for (const char *f : {"X.BMP/dedans.bmp", "bmp/a.bmp", "album.jpg/b.bmp", "xbmp/c.bmp"})
        bac.Fichier(f);
    const QByteArray racine = Reel(bac.Racine());
    QByteArrayList attendu;
    // The reference is asked for bitmaps alone in both rows. That is enough, since the tree holds
    // no photo file, only a folder named like one.
    Reference(QFile::decodeName(racine), attendu);
    QCOMPARE(attendu.size(), 4);
    TCatalogue c;
    if (tousFormats)
        c.Fins = Photos::FinsDesPhotos();
    c.Parcours(racine);
    QCOMPARE(Noms(c), attendu);
}

// Each name fits the usual 255-byte limit for a single entry, but the relative path reaches 612
// bytes and must come out whole.
void TstCatalogue::cheminsEntiers()
{
    TBacASable bac;
    const QByteArray relatif = QByteArray(200, 'a') + '/' + QByteArray(200, 'b') + '/' +
                               QByteArray(200, 'c') + "/photo.bmp";
    bac.Fichier(relatif);
    const QByteArray racine = Reel(bac.Racine());
    TCatalogue c;
    c.Parcours(racine);
    QCOMPARE(Noms(c), QByteArrayList{racine + '/' + relatif});
}

// The genre picks the branch that creates the entry. Most bear a .bmp name, so the name alone
// would let them in, and it is their nature that must decide.
void TstCatalogue::entreesSpeciales_data()
{
    // Chaque entrée est posée dans « arbre » ; « ailleurs » est hors du parcours.
    QTest::addColumn<QByteArray>("genre");
    QTest::addColumn<QByteArrayList>("attendus");
    QTest::newRow("lien vers fichier") << QByteArray("lien-fichier") << QByteArrayList{"lien.bmp"};
    QTest::newRow("lien vers dossier") << QByteArray("lien-dossier") << QByteArrayList{};
    QTest::newRow("lien vers dossier nommé bmp")
        << QByteArray("lien-dossier-bmp") << QByteArrayList{};
    QTest::newRow("lien vers le parent") << QByteArray("lien-parent") << QByteArrayList{};
    QTest::newRow("boucle de liens") << QByteArray("boucle") << QByteArrayList{};
    QTest::newRow("lien mort") << QByteArray("mort") << QByteArrayList{};
    QTest::newRow("tube nommé") << QByteArray("tube") << QByteArrayList{};
    QTest::newRow("prise") << QByteArray("prise") << QByteArrayList{};
    QTest::newRow("lien vers périphérique") << QByteArray("lien-nul") << QByteArrayList{};
    QTest::newRow("périphérique") << QByteArray("peripherique") << QByteArrayList{};
}

void TstCatalogue::entreesSpeciales()
{
    QFETCH(QByteArray, genre);
    QFETCH(QByteArrayList, attendus);
    TBacASable bac;
    bac.Fichier("ailleurs/photo.bmp");
    // Makes the folder exist before Reel resolves it, with a file that the walk does not keep.
    bac.Fichier("arbre/temoin.txt");
    const QByteArray arbre = Reel(bac.Chemin("arbre"));
    if (genre == "lien-fichier") {
        // The link is kept under its own path in the tree, not under that of its target.
        bac.Lien("../ailleurs/photo.bmp", "arbre/lien.bmp");
    } else if (genre == "lien-dossier") {
        bac.Lien("../ailleurs", "arbre/lien");
    } else if (genre == "lien-dossier-bmp") {
        bac.Lien("../ailleurs", "arbre/L.BMP");
    } else if (genre == "lien-parent") {
        // Followed, this link would lead back above "arbre", then into "ailleurs" and "arbre"
        // again without end.
        bac.Lien("..", "arbre/haut.bmp.d");
    } else if (genre == "boucle") {
        // Two links that point at each other: resolving either one fails, so neither leads to a
        // file.
        bac.Lien("b.bmp", "arbre/a.bmp");
        bac.Lien("a.bmp", "arbre/b.bmp");
    } else if (genre == "mort") {
        bac.Lien("nulle-part.bmp", "arbre/mort.bmp");
    } else if (genre == "tube") {
        // Ouvert, un tube sans écrivain bloquerait le parcours.
        QCOMPARE(mkfifo((arbre + "/tube.bmp").constData(), 0644), 0);
    } else if (genre == "prise") {
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        const QByteArray chemin = arbre + "/prise.bmp";
        // The address has a short fixed field for the path, and the strict comparison leaves room
        // for the final zero.
        QVERIFY(size_t(chemin.size()) < sizeof adresse.sun_path);
        qstrcpy(adresse.sun_path, chemin.constData());
        // Binding creates the entry on disk, and it stays there after the descriptor is closed.
        QCOMPARE(bind(s, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse), 0);
        close(s);
    } else if (genre == "lien-nul") {
        bac.Lien("/dev/null", "arbre/nul.bmp");
    } else if (genre == "peripherique") {
        // Creating a device node takes privileges, so the row is skipped, not failed, for an
        // ordinary user.
        if (mknod((arbre + "/nul.bmp").constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("mknod refusé ici (il faut être root)");
    }

    TBoites boites;
    TCatalogue c;
    c.Parcours(arbre);
    QByteArrayList chemins;
    for (const QByteArray &a : attendus)
        chemins << arbre + '/' + a;
    QCOMPARE(Noms(c), chemins);
    QVERIFY(boites.vues.isEmpty());
    QCOMPARE(DossierCourant(), Reel(bac.Racine()));
}

// These names are legal on Linux, where only the slash and the zero byte are forbidden. They must
// come back byte for byte, even where they are not valid UTF-8.
void TstCatalogue::nomsInsolites_data()
{
    QTest::addColumn<QByteArray>("relatif");
    QTest::newRow("espaces") << QByteArray("mes images/été 2023.bmp");
    QTest::newRow("guillemets") << QByteArray("l'\"album\"/d'été \"1\".bmp");
    QTest::newRow("balises") << QByteArray("<b>gras</b>/<i>&amp;</i>.bmp");
    QTest::newRow("saut de ligne") << QByteArray("deux\nlignes/a\nb.bmp");
    QTest::newRow("pas de l'UTF-8") << QByteArray("\xe9t\xe9/\xff\xfe\x80.bmp");
    QTest::newRow("tabulation et barre oblique inverse") << QByteArray("a\\b/c\td.BMP");
}

void TstCatalogue::nomsInsolites()
{
    QFETCH(QByteArray, relatif);
    TBacASable bac;
    bac.Fichier("arbre/" + relatif);
    // Only "arbre" goes through Reel and its conversion to QString. The strange part is appended
    // later as raw bytes, which the conversion could alter.
    const QByteArray arbre = Reel(bac.Chemin("arbre"));
    TBoites boites;
    TCatalogue c;
    c.Parcours(arbre);
    QCOMPARE(Noms(c), QByteArrayList{arbre + '/' + relatif});
    QVERIFY(boites.vues.isEmpty());
}

void TstCatalogue::arbreTresProfond_data()
{
    // Le niveau le plus profond dont le chemin du fond tient sous la limite, plus ce décalage.
    QTest::addColumn<int>("decalage");
    QTest::addColumn<bool>("fondAtteint");
    QTest::newRow("juste sous la limite des chemins") << 0 << true;
    QTest::newRow("juste au-delà") << 1 << false;
    QTest::newRow("bien au-delà") << 3000 << false;
}

// Un chemin trop long ne s'ouvrirait pas : il n'est pas retenu, et l'arbre s'arrête là.
void TstCatalogue::arbreTresProfond()
{
    QFETCH(int, decalage);
    QFETCH(bool, fondAtteint);
    TBacASable bac;
    const QByteArray racine = Reel(bac.Racine());
    // PATH_MAX counts the final zero, and each level "/d" adds two bytes. On Linux, with a root of
    // 20 bytes, (4095 - 20 - 9) / 2 gives 2033 levels and a path of exactly 4095 bytes, the
    // longest that opens. One level more makes 4097.
    const int profondeur = int(PATH_MAX - 1 - racine.size() - qstrlen("/fond.bmp")) / 2 + decalage;
    bac.ArbreProfond(profondeur);
    // A check that fails inside a helper only leaves the helper, so the test has to stop by
    // itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(ChangeDossier("/"), 0);

    TBoites boites;
    TCatalogue c;
    c.Parcours(racine);
    const QByteArray fond = racine + QByteArray("/d").repeated(profondeur) + "/fond.bmp";
    QCOMPARE(Noms(c), fondAtteint ? QByteArrayList{fond} : QByteArrayList{});
    // Proves that the limit was computed correctly: the deepest path kept really opens.
    if (fondAtteint)
        QVERIFY(Ouvrable(fond));
    QVERIFY(boites.vues.isEmpty());
    QCOMPARE(DossierCourant(), Reel(racine + "/.."));
}

// Des noms de 250 octets emboîtés bien au-delà de la limite, un lien vers le même bitmap à
// chaque niveau : seul ce qui s'ouvre est retenu, et la liste reste petite.
void TstCatalogue::cheminsAuDelaDeLaLimite()
{
    TBacASable bac;
    bac.Bitmap("image.bmp");
    bac.Dossier("arbre");
    const QByteArray racine = Reel(bac.Chemin("arbre"));
    const QByteArray nom(250, 'n');
    // The tree is built from a descriptor, one level at a time, because its full path soon passes
    // what a single call accepts: 40 levels of 251 bytes make 10040.
    int dossier = open(racine.constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(dossier >= 0);
    QByteArray cible = "../image.bmp";
    for (int niveau = 0; niveau < 40; ++niveau) {
        QCOMPARE(symlinkat(cible.constData(), dossier, "lien.bmp"), 0);
        // close returns -1 for an invalid descriptor, so this one comparison also catches a failed
        // creation.
        QCOMPARE(close(openat(dossier, "vrai.BMP", O_WRONLY | O_CREAT, 0644)), 0);
        QCOMPARE(mkdirat(dossier, nom.constData(), 0755), 0);
        // The child is opened before its parent is closed, and one descriptor stays open from one
        // level to the next.
        const int sous = openat(dossier, nom.constData(), O_RDONLY | O_DIRECTORY);
        close(dossier);
        dossier = sous;
        QVERIFY(dossier >= 0);
        // One level deeper takes one more step up: "../image.bmp" at level 0, "../../image.bmp" at
        // level 1.
        cible.prepend("../");
    }
    close(dossier);

    QByteArrayList attendu;
    Reference(QFile::decodeName(racine), attendu);
    TCatalogue c;
    c.Parcours(racine);
    const QByteArrayList noms = Noms(c);
    QCOMPARE(noms, attendu);
    // Au niveau k, « lien.bmp » et « vrai.BMP » ont un chemin de racine + 251 k + 9 octets.
    int niveaux = 0;
    while (racine.size() + 251 * niveaux + 9 < PATH_MAX)
        ++niveaux;
    // With a root of 30 bytes on Linux, level 16 gives 4055 bytes and fits, level 17 gives 4306
    // and does not: 17 levels, so 34 names.
    QCOMPARE(noms.size(), 2 * niveaux);
    for (const QByteArray &chemin : noms)
        QVERIFY2(Ouvrable(chemin), chemin.right(40).constData());
}

void TstCatalogue::ordreAvecLecteurs_data()
{
    QTest::addColumn<int>("lecteurs");
    QTest::newRow("aucun : tout par le fil qui parcourt") << 0;
    QTest::newRow("un") << 1;
    QTest::newRow("trois") << 3;
    QTest::newRow("seize") << 16;
}

// Quel que soit le nombre de fils qui lisent, l'ordre est celui d'un parcours simple.
void TstCatalogue::ordreAvecLecteurs()
{
    QFETCH(int, lecteurs);
    TBacASable bac;
    // The root is the empty prefix and the other folders end with a slash, so a file name can be
    // appended directly to any of them.
    QByteArrayList dossiers{""};
    quint32 graine = 7;
    const auto hasard = [&graine](quint32 n) {
        // A fixed seed gives the same tree on each run. The low bits of such a generator repeat
        // quickly, hence the shift before the remainder.
        graine = graine * 1103515245u + 12345u;
        return (graine >> 8) % n;
    };
    for (int i = 0; i < 300; ++i) {
        // The parent is drawn among the folders already listed, which gives branches of uneven
        // depth.
        const QByteArray &parent = dossiers.at(hasard(quint32(dossiers.size())));
        dossiers << parent + "D" + QByteArray::number(i) + '/';
    }
    for (int i = 0; i < 1500; ++i) {
        // Two of the five endings are kept, so about 600 of the 1500 files should be. The check
        // above 500 below makes sure that the comparison bears on a long list.
        static const char *const fins[] = {".bmp", ".BMP", ".txt", "bmp", ".bmp.txt"};
        bac.Fichier(dossiers.at(hasard(quint32(dossiers.size()))) + "f" + QByteArray::number(i) +
                    fins[hasard(5)]);
    }
    // Folders that received no file are created too, without their final slash: the readers must
    // also cope with empty ones.
    for (const QByteArray &d : dossiers)
        if (!d.isEmpty())
            bac.Dossier(d.chopped(1));
    const QByteArray racine = Reel(bac.Racine());
    QByteArrayList attendu;
    Reference(QFile::decodeName(racine), attendu);
    QVERIFY(attendu.size() > 500);

    TCatalogue c;
    c.NbEclaireurs = lecteurs;
    c.Parcours(racine);
    QCOMPARE(Noms(c), attendu);
}

void TstCatalogue::dossierDeplaceEnRoute_data()
{
    QTest::addColumn<int>("lecteurs");
    QTest::newRow("sans autre fil") << 0;
    QTest::newRow("quatre fils") << 4;
}

// Un dossier déplacé hors de l'arbre pendant qu'on le lit : on finit de le lire là où il
// est passé, puis le parcours reprend chez son ancien parent, sans rien prendre ailleurs.
void TstCatalogue::dossierDeplaceEnRoute()
{
    QFETCH(int, lecteurs);
    TBacASable bac;
    // "ailleurs" holds a B and a C/D like those of "arbre". A walk that climbed back with ".."
    // from the moved folder would land there and pick up the faux.bmp files.
    for (const char *f : {"arbre/A/S1/p1.bmp", "arbre/A/S2/p2.bmp", "arbre/A/S3/p3.bmp",
                          "arbre/A/a.bmp", "arbre/B/b.bmp", "arbre/C/D/c.bmp", "arbre/z.bmp",
                          "ailleurs/B/faux.bmp", "ailleurs/C/D/faux.bmp"})
        bac.Fichier(f);
    const QByteArray racine = Reel(bac.Chemin("arbre"));
    const QByteArray ailleurs = Reel(bac.Chemin("ailleurs"));
    QByteArrayList attendu;
    // Taken before the move, so the names expected are those under the old place of A.
    Reference(QFile::decodeName(racine), attendu);

    // Entre deux dossiers de A, le premier lu, A part ailleurs.
    std::atomic<int> deplacements = 0;
    TCatalogue c;
    c.NbEclaireurs = lecteurs;
    // The first folder S announced triggers the move, and the later ones are only counted. The
    // counter is atomic so that it stays exact if several readers call at once.
    c.AvantLecture = [&](const QByteArray &chemin) {
        if (chemin.startsWith(racine + "/A/S") && deplacements++ == 0)
            rename((racine + "/A").constData(), (ailleurs + "/A").constData());
    };
    c.Parcours(racine);
    // Three folders S, each announced once and still under its old path, since the prefix tested
    // is the one from before the move.
    QCOMPARE(deplacements.load(), 3);
    // The result of rename is not read in the hook, so this is where the move is confirmed.
    QVERIFY(QFileInfo::exists(QFile::decodeName(ailleurs + "/A/a.bmp")));
    QCOMPARE(Noms(c), attendu);
    QCOMPARE(DossierCourant(), Reel(bac.Racine()));
}

// The row "lien/sous" matters most: refusing a link at the last name is not enough, as the link
// sits in the middle of the path.
void TstCatalogue::sousDossierJamaisParUnLien_data()
{
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<bool>("ouvert");
    QTest::newRow("dossier") << QByteArray("reel") << true;
    QTest::newRow("lien") << QByteArray("lien") << false;
    QTest::newRow("dans un dossier") << QByteArray("reel/sous") << true;
    QTest::newRow("à travers un lien") << QByteArray("lien/sous") << false;
    QTest::newRow("vers un lien") << QByteArray("reel/lien") << false;
    QTest::newRow("fichier") << QByteArray("reel/f.bmp") << false;
}

// Un dossier remplacé par un lien entre la liste et l'ouverture ne mène pas ailleurs.
void TstCatalogue::sousDossierJamaisParUnLien()
{
    QFETCH(QByteArray, chemin);
    QFETCH(bool, ouvert);
    TBacASable bac;
    bac.Dossier("reel/sous");
    bac.Fichier("reel/f.bmp");
    // Both links lead to real folders, so an ordinary open would succeed through them. A refusal
    // can therefore only come from the link itself.
    bac.Lien("reel", "lien");
    bac.Lien("sous", "reel/lien");
    const int racine = open(bac.Racine().constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(racine >= 0);
    // The path is taken relative to the descriptor of the root, so the current directory plays no
    // part.
    const int fd = OuvreDossier(racine, chemin.constData());
    QCOMPARE(fd >= 0, ouvert);
    if (fd >= 0)
        FermeDossier(fd);
    close(racine);
}

// Creates a QCoreApplication without any display, which is all that the event loop in
// departIntrouvable needs.
QTEST_GUILESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"
