#include "catalogue/catalogue.h"
#include "outils/bacasable.h"
#include "platform/dossiers.h"
#include "platform/erreurs.h"
#include "platform/hasard.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Plateforme;

namespace {

QByteArrayList Noms(const TCatalogue &c)
{
    QByteArrayList noms;
    for (const TElement *e = c.Premier; e; e = e->Suivant)
        noms << e->Nom;
    return noms;
}

QByteArrayList ARebours(const TCatalogue &c)
{
    QByteArrayList noms;
    for (const TElement *e = c.Dernier; e; e = e->Precedent)
        noms << e->Nom;
    return noms;
}

QByteArray Reel(const QByteArray &chemin)
{
    return QFile::encodeName(QFileInfo(QFile::decodeName(chemin)).canonicalFilePath());
}

// L'ordre attendu, pris à un autre lecteur de dossiers (celui de Qt, non trié).
void Reference(const QString &dossier, QByteArrayList &chemins)
{
    QDirIterator it(dossier, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.fileName().endsWith(QLatin1String("bmp"), Qt::CaseInsensitive))
            chemins << QFile::encodeName(info.filePath());
        if (info.isDir() && !info.isSymLink())
            Reference(info.filePath(), chemins);
    }
}

// Les boîtes détournées le temps d'un essai : aucune ne bloque, toutes sont relevées.
class TBoites
{
public:
    TBoites()
    {
        Intercepte([this](Boite b, const QString &texte) { vues << qMakePair(b, texte); });
    }
    ~TBoites() { Intercepte({}); }
    QList<QPair<Boite, QString>> vues;
};

} // namespace

class TstCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void uneSeuleImage();
    void ordreDesAjouts();
    void separateur_data();
    void separateur();
    void donneNomTireChaqueMaillon();
    void auDelaDe65535();

    void ordreEnProfondeur();
    void dossierCourantApres_data();
    void dossierCourantApres();
    void departIntrouvable_data();
    void departIntrouvable();
    void extension_data();
    void extension();
    void aucuneEntreeSautee_data();
    void aucuneEntreeSautee();
    void dossierNommeBmp();
    void cheminsEntiers();
    void entreesSpeciales_data();
    void entreesSpeciales();
    void nomsInsolites_data();
    void nomsInsolites();
    void arbreTresProfond_data();
    void arbreTresProfond();
    void sousDossierJamaisParUnLien();
};

void TstCatalogue::cleanup()
{
    FixeHeure(std::nullopt);
}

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
    QTest::newRow("racine") << QByteArray("/") << QByteArray("P.BMP") << QByteArray("//P.BMP");
    QTest::newRow("dossier") << QByteArray("/a/b") << QByteArray("p.bmp")
                             << QByteArray("/a/b/p.bmp");
    QTest::newRow("barre finale") << QByteArray("/a/") << QByteArray("p.bmp")
                                  << QByteArray("/a//p.bmp");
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
    const QByteArrayList noms{"/P.BMP", "/Q.BMP", "/R.BMP"};
    for (const QByteArray &nom : noms)
        c.AjoutElement({}, nom.mid(1));
    QSet<quint32> tires;
    for (int centiemes = 0; centiemes < 200; ++centiemes) {
        const QTime heure = QTime(13, 7, 0).addMSecs(centiemes * 10);
        FixeHeure(heure);
        Reamorce();
        const quint32 k = Aleatoire(3);
        FixeHeure(heure);
        QCOMPARE(c.DonneNom(), noms.at(k));
        tires << k;
    }
    QCOMPARE(tires.size(), 3);
}

void TstCatalogue::auDelaDe65535()
{
    constexpr quint32 nombre = 70000;
    TCatalogue c;
    for (quint32 i = 0; i < nombre; ++i)
        c.AjoutElement("/d", QByteArray::number(i));
    QCOMPARE(c.NbElements, nombre);
    QCOMPARE(c.Dernier->Nom, QByteArray("/d/69999"));
    QCOMPARE(quint32(Noms(c).size()), nombre);
    // Un tirage au-delà de 65 535 doit atteindre le bon maillon.
    bool auDela = false;
    for (int centiemes = 0; centiemes < 1000 && !auDela; ++centiemes) {
        const QTime heure = QTime(9, 0).addMSecs(centiemes * 10);
        FixeHeure(heure);
        Reamorce();
        const quint32 k = Aleatoire(nombre);
        FixeHeure(heure);
        QCOMPARE(c.DonneNom(), "/d/" + QByteArray::number(k));
        auDela = k > 65535;
    }
    QVERIFY(auDela);
}

void TstCatalogue::ordreEnProfondeur()
{
    TBacASable bac;
    for (const char *f : {"a.bmp", "S1/b.bmp", "S1/S2/c.bmp", "S1/S2/e.txt", "S1/f.BMP", "d.Bmp",
                          "x.txt", "S3/g.bmp", "S3/S4/h.bmp", "S5/i.txt"})
        bac.Fichier(f);
    const QByteArray arbre = Reel(bac.Racine());
    QByteArrayList attendu;
    Reference(QFile::decodeName(arbre), attendu);
    QCOMPARE(attendu.size(), 7);

    TBoites boites;
    TCatalogue c;
    c.Parcours(arbre);
    QCOMPARE(Noms(c), attendu);
    QVERIFY(boites.vues.isEmpty());
}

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
    depart.replace('@', racine);
    courantAvant.replace('@', racine);
    QCOMPARE(ChangeDossier(courantAvant), 0);

    TBoites boites;
    TCatalogue c;
    c.Parcours(depart);
    QCOMPARE(Noms(c), QByteArrayList{racine + "/haut/bas/p.bmp"});
    QCOMPARE(DossierCourant(), racine + "/haut");
    QVERIFY(boites.vues.isEmpty());
}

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
    QCOMPARE(c.NbElements, 0u);
    QVERIFY(!c.Premier && !c.Dernier);
    QCOMPARE(DossierCourant(), Reel(bac.Racine()));

    // La demande de fin attend la boucle : elle doit la terminer d'elle-même.
    QTimer garde;
    garde.setSingleShot(true);
    connect(&garde, &QTimer::timeout, QCoreApplication::instance(),
            [] { QCoreApplication::exit(1); });
    garde.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
}

void TstCatalogue::extension_data()
{
    QTest::addColumn<QByteArray>("nom");
    QTest::addColumn<bool>("garde");
    QTest::newRow("minuscules") << QByteArray("photo.bmp") << true;
    QTest::newRow("casse mêlée") << QByteArray("Photo.Bmp") << true;
    QTest::newRow("majuscules") << QByteArray("PHOTO.BMP") << true;
    QTest::newRow("sans point") << QByteArray("xbmp") << true;
    QTest::newRow("sans point majuscules") << QByteArray("XBMP") << true;
    QTest::newRow("trois lettres") << QByteArray("bmp") << true;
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

void TstCatalogue::aucuneEntreeSautee()
{
    QFETCH(int, nombre);
    TBacASable bac;
    bac.Dossier("bas");
    for (int i = 0; i < nombre; ++i)
        bac.Fichier("bas/" + QByteArray::number(i) + ".bmp");
    QCOMPARE(ChangeDossier(bac.Racine()), 0);
    TCatalogue c;
    c.Parcours("bas");
    QCOMPARE(int(c.NbElements), nombre);
    QCOMPARE(DossierCourant(), Reel(bac.Racine()));
}

void TstCatalogue::dossierNommeBmp()
{
    TBacASable bac;
    bac.Fichier("X.BMP/dedans.bmp");
    const QByteArray racine = Reel(bac.Racine());
    TCatalogue c;
    c.Parcours(racine);
    QCOMPARE(Noms(c), QByteArrayList({racine + "/X.BMP", racine + "/X.BMP/dedans.bmp"}));
}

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

void TstCatalogue::entreesSpeciales_data()
{
    // Chaque entrée est posée dans « arbre » ; « ailleurs » est hors du parcours.
    QTest::addColumn<QByteArray>("genre");
    QTest::addColumn<QByteArrayList>("attendus");
    QTest::newRow("lien vers fichier") << QByteArray("lien-fichier") << QByteArrayList{"lien.bmp"};
    QTest::newRow("lien vers dossier") << QByteArray("lien-dossier") << QByteArrayList{};
    QTest::newRow("lien vers dossier nommé bmp")
        << QByteArray("lien-dossier-bmp") << QByteArrayList{"L.BMP"};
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
    bac.Fichier("arbre/temoin.txt");
    const QByteArray arbre = Reel(bac.Chemin("arbre"));
    if (genre == "lien-fichier") {
        bac.Lien("../ailleurs/photo.bmp", "arbre/lien.bmp");
    } else if (genre == "lien-dossier") {
        bac.Lien("../ailleurs", "arbre/lien");
    } else if (genre == "lien-dossier-bmp") {
        bac.Lien("../ailleurs", "arbre/L.BMP");
    } else if (genre == "lien-parent") {
        bac.Lien("..", "arbre/haut.bmp.d");
    } else if (genre == "boucle") {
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
        QVERIFY(size_t(chemin.size()) < sizeof adresse.sun_path);
        qstrcpy(adresse.sun_path, chemin.constData());
        QCOMPARE(bind(s, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse), 0);
        close(s);
    } else if (genre == "lien-nul") {
        bac.Lien("/dev/null", "arbre/nul.bmp");
    } else if (genre == "peripherique") {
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
    const QByteArray arbre = Reel(bac.Chemin("arbre"));
    TBoites boites;
    TCatalogue c;
    c.Parcours(arbre);
    QCOMPARE(Noms(c), QByteArrayList{arbre + '/' + relatif});
    QVERIFY(boites.vues.isEmpty());
}

void TstCatalogue::arbreTresProfond_data()
{
    QTest::addColumn<int>("profondeur");
    QTest::addColumn<bool>("fondAtteint");
    QTest::newRow("3 000 niveaux") << 3000 << true;
    QTest::newRow("au-delà de la limite") << TCatalogue::ProfondeurMax + 50 << false;
}

void TstCatalogue::arbreTresProfond()
{
    QFETCH(int, profondeur);
    QFETCH(bool, fondAtteint);
    TBacASable bac;
    const QByteArray racine = Reel(bac.Racine());
    bac.ArbreProfond(profondeur);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(ChangeDossier("/"), 0);

    TBoites boites;
    TCatalogue c;
    c.Parcours(racine);
    QByteArray fond = racine;
    for (int i = 0; i < profondeur; ++i)
        fond += "/d";
    fond += "/fond.bmp";
    QCOMPARE(Noms(c), fondAtteint ? QByteArrayList{fond} : QByteArrayList{});
    QVERIFY(boites.vues.isEmpty());
    QCOMPARE(DossierCourant(), Reel(racine + "/.."));
}

void TstCatalogue::sousDossierJamaisParUnLien()
{
    // Un dossier remplacé par un lien entre la liste et l'entrée ne mène pas ailleurs.
    TBacASable bac;
    bac.Dossier("reel");
    bac.Lien("reel", "lien");
    const QByteArray racine = Reel(bac.Racine());
    QCOMPARE(ChangeDossier(racine), 0);
    QVERIFY(EntreSousDossier("lien") != 0);
    QCOMPARE(DossierCourant(), racine);
    QCOMPARE(EntreSousDossier("reel"), 0);
    QCOMPARE(DossierCourant(), racine + "/reel");
}

QTEST_GUILESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"
