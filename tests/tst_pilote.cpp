// Le pilote du diaporama : lancement, tops de l'horloge, arrêt, erreurs de lecture, l'image
// suivante lue d'avance, et les options du diaporama (--shuffle, --fullscreen, --keys).
#include "app/demarrage.h"
#include "app/diaporama.h"
#include "display/window.h"
#include "echantillons/journal.h"
#include "echantillons/mire.h"
#include "outils/bacasable.h"
#include "outils/images.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"
#include "platform/hasard.h"
#include "platform/minuteries.h"

#include "app/apropos.h"
#include "app/tirage.h"
#include "catalogue/catalogue.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <cstddef>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Plateforme::Boite;

// Note, à chaque pas de dévoilement, l'état des fenêtres : pendant un effet la boîte
// est cachée et l'horloge arrêtée. Peut aussi demander l'arrêt en plein effet, ou y
// presser une touche. À chaque préparation, il note l'image et son effet, et change l'heure
// du jour pour le tirage suivant, qui vient après l'effet.
class TTemoin : public TJournal
{
public:
    TDiaporama *Dialogue = nullptr;
    TLibGr *LibGr = nullptr;
    bool ArreteEnCours = false;
    int ToucheEnCours = 0;
    int EtatsFautifs = 0;
    QList<QTime> Heures;                // une par préparation, dans l'ordre
    QList<QPair<QByteArray, int>> Vues; // nom de fichier, effet

    void Preparation(const QRect &fenetre) override
    {
        TJournal::Preparation(fenetre);
        const TPilote &pilote = Dialogue->Pilote;
        Vues.append(
            {pilote.NomFichier().mid(pilote.NomFichier().lastIndexOf('/') + 1), pilote.Effet()});
        if (!Heures.isEmpty())
            Plateforme::FixeHeure(Heures.takeFirst());
    }

    void Devoilement(const TRect &r) override
    {
        TJournal::Devoilement(r);
        if (Dialogue->isVisible() || Dialogue->Pilote.Horloge().isActive() || !LibGr->isVisible())
            ++EtatsFautifs;
        if (ArreteEnCours)
            LibGr->FormKeyPress(QChar(27));
        if (const int touche = std::exchange(ToucheEnCours, 0))
            QTest::keyClick(LibGr, Qt::Key(touche));
    }
};

// Compte les fois où la fenêtre surveillée est cachée.
class TCaches : public QObject
{
public:
    int Nombre = 0;
    bool eventFilter(QObject *, QEvent *evenement) override
    {
        Nombre += evenement->type() == QEvent::Hide;
        return false;
    }
};

// Compte les fois où la fenêtre surveillée paraît.
class TApparitions : public QObject
{
public:
    int Nombre = 0;
    bool eventFilter(QObject *, QEvent *evenement) override
    {
        Nombre += evenement->type() == QEvent::Show;
        return false;
    }
};

// Une liseuse que l'essai retient : chaque lecture attend d'être permise, puis lit le
// fichier pour de bon. Comme un décodeur, elle regarde son échéance pendant qu'elle attend :
// une lecture annulée finit en échec à la milliseconde (sauf si elle est sourde). Compte les
// lectures de chaque fichier, les annulées, et combien tournent à la fois.
struct TLiseuseRetenue
{
    QSemaphore Permis;
    QAtomicInt Finies;
    QAtomicInt Annulees;
    QAtomicInt EnCours;
    QAtomicInt PlusALaFois;
    bool Sourd = false;
    QMutex verrou;
    QHash<QByteArray, int> Lectures;
    QByteArrayList Ordre; // les noms, dans l'ordre où leur lecture a commencé

    TPilote::TLiseuse Liseuse()
    {
        return [this](const QByteArray &chemin, const TLecture &lecture) {
            const QByteArray nom = chemin.mid(chemin.lastIndexOf('/') + 1);
            {
                QMutexLocker garde(&verrou);
                ++Lectures[nom];
                Ordre.append(nom);
            }
            const int ensemble = EnCours.fetchAndAddOrdered(1) + 1;
            for (int vu = PlusALaFois.loadAcquire(); ensemble > vu; vu = PlusALaFois.loadAcquire())
                PlusALaFois.testAndSetOrdered(vu, ensemble);
            struct TFin
            {
                TLiseuseRetenue &l;
                ~TFin()
                {
                    l.EnCours.deref();
                    l.Finies.ref();
                }
            } fin{*this};
            const Photos::TEcheance echeance(lecture.Delai, lecture.Annulation);
            while (!Permis.tryAcquire(1, 1)) {
                if (!Sourd && echeance.Depassee()) {
                    Annulees.ref();
                    throw Plateforme::Erreur(QStringLiteral("Impossible de lire l'image ") +
                                             QFile::decodeName(chemin));
                }
            }
            return LitImage(chemin, lecture);
        };
    }
    int LecturesDe(const QByteArray &nom)
    {
        QMutexLocker garde(&verrou);
        return Lectures.value(nom);
    }
    QByteArrayList Commencees()
    {
        QMutexLocker garde(&verrou);
        return Ordre;
    }
};

// Les contrôles d'un helper échoué ont déjà parlé : on sort de l'essai.
#define VERIFIE(appel)                                                                             \
    do {                                                                                           \
        appel;                                                                                     \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

class TstPilote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void lancement_data();
    void lancement();
    void effetsEtLegende();
    void legendeDatee();
    void partieApresSaLecture();
    void attendLesImages_data();
    void attendLesImages();
    void arriveesDAbord_data();
    void arriveesDAbord();
    void tops_data();
    void tops();
    void attenteRelueAChaqueTop();
    void valeursTapees_data();
    void valeursTapees();
    void compteurBoucle();
    void arret_data();
    void arret();
    void arretPendantEffet();
    void listeVide_data();
    void listeVide();
    void photoAjustee();
    void photoAjusteeEcranChange();
    void imageIllisible_data();
    void imageIllisible();
    void manqueDeMinuteries_data();
    void manqueDeMinuteries();
    void commandeAPropos();

    void memesTiragesQuAvant();
    void lectureLenteSansRetard();
    void arretPendantUneLectureLente_data();
    void arretPendantUneLectureLente();
    void photosCasseesPassees();
    void photosToutesCassees();
    void melange();
    void ordreFixe_data();
    void ordreFixe();
    void pleinEcran_data();
    void pleinEcran();
    void fondDesTransparences_data();
    void fondDesTransparences();
    void touches();
    void touchePendantEffet();
    void arretEtTouchePendantEffet();
    void touchesSansOption();
    void kiosque();
    void nuit_data();
    void nuit();
    void lanceLaNuit();
    void notification_data();
    void notification();
    void dureeDemandee_data();
    void dureeDemandee();
    void dureeRendueALaBoite();
    void vitesseDemandee();
    void demarreSansBoite();
    void demarreListeVide();
    void demarreSurImageIllisible();
    void unTour_data();
    void unTour();
    void unTourDroite();
    void unTourDerniereCassee();

    void touchesAnnulentLaLecture();
    void arretSansAttendreLaLecture();
    void fenetreVide_data();
    void fenetreVide();
    void tirageEcartees_data();
    void tirageEcartees();

private:
    // deja : les fichiers déjà posés dans le bac, comptés avec les images.
    void Monte(const QList<QPair<QByteArray, QSize>> &images, const TOptions &mode = {},
               int deja = 0);
    int Indice(const QByteArray &nom) const;
    QTime Heure(const QByteArray &nom, int effet = 1);
    void Choisit(const QByteArray &nom, int effet = 1);
    void Choisit(const QList<QPair<QByteArray, int>> &suite);
    void Lance();
    void Tops(int n);
    void AttendsLeCalme();
    void DemandeArret(int moyen);
    void LanceAvecLectureRetenue(int attente);
    void VerifieAffiche(const QByteArray &nom);
    void VerifieAuRepos();
    QSpinBox *Champ(const char *nom) const;

    std::unique_ptr<TBacASable> bac;
    std::unique_ptr<TFenetres> fenetres;
    TDiaporama *d = nullptr;
    TLibGr *l = nullptr;
    TTemoin temoin;
    QHash<QByteArray, QSize> tailles; // par nom de fichier
    QList<QPair<Boite, QString>> messages;
    QStringList avertissements; // ce qui irait sur la sortie d'erreur
    std::unique_ptr<TLiseuseRetenue> retenu;
};

void TstPilote::initTestCase()
{
    Plateforme::FixeTailleEcran(QSize(640, 480));
}

void TstPilote::init()
{
    bac = std::make_unique<TBacASable>();
    messages.clear();
    Plateforme::Intercepte([this](Boite b, const QString &t) { messages.append({b, t}); });
}

void TstPilote::cleanup()
{
    // Une lecture retenue doit finir avant sa liseuse : le pilote ne l'attend pas.
    if (retenu)
        retenu->Permis.release(1000);
    fenetres.reset();
    QTRY_COMPARE(TTravailleur::LecturesEnCours(), 0);
    retenu.reset();
    avertissements.clear();
    bac.reset();
    tailles.clear();
    temoin = TTemoin();
    Plateforme::Intercepte(nullptr);
    Plateforme::FixeHeure(std::nullopt);
    Plateforme::ManqueDeMinuteries(false);
}

void TstPilote::cleanupTestCase()
{
    Plateforme::FixeTailleEcran(std::nullopt);
}

// Les bitmaps d'abord : la boîte parcourt l'arbre en naissant.
void TstPilote::Monte(const QList<QPair<QByteArray, QSize>> &images, const TOptions &mode, int deja)
{
    for (const auto &[nom, taille] : images) {
        if (taille.isEmpty()) {
            bac->Fichier(nom, QByteArrayLiteral("ceci n'est pas un bitmap"));
        } else {
            bac->Bitmap(nom, taille);
            tailles.insert(nom, taille);
        }
    }
    fenetres = std::make_unique<TFenetres>(bac->Racine(), mode);
    d = fenetres->Diaporama.get();
    l = fenetres->LibGr.get();
    temoin.Dialogue = d;
    temoin.LibGr = l;
    l->Enregistre(&temoin);
    d->Pilote.AvertitPar([this](const QString &texte) { avertissements.append(texte); });
    d->show();
    QCOMPARE(int(d->Catalogue.NbElements), deja + int(images.size()));
}

int TstPilote::Indice(const QByteArray &nom) const
{
    int k = 0;
    for (const TElement *e = d->Catalogue.Premier; e; e = e->Suivant, ++k)
        if (e->Nom.endsWith('/' + nom))
            return k;
    return -1;
}

// Une heure du jour qui fait tirer cette image, puis cet effet (le 1 : tout d'un coup) :
// le tirage de l'effet suit celui du nom, depuis le même réamorçage.
QTime TstPilote::Heure(const QByteArray &nom, int effet)
{
    const int voulu = Indice(nom);
    if (voulu < 0)
        return {};
    for (int centiemes = 0; centiemes < 24 * 360000; ++centiemes) {
        const QTime heure = QTime(0, 0).addMSecs(centiemes * 10);
        Plateforme::FixeHeure(heure);
        Plateforme::Reamorce();
        if (Plateforme::Aleatoire(d->Catalogue.NbElements) == quint32(voulu) &&
            Plateforme::Aleatoire(NombreEffetsTires) == quint32(effet - 1))
            return heure;
    }
    return {};
}

void TstPilote::Choisit(const QByteArray &nom, int effet)
{
    Choisit({{nom, effet}});
}

// La première image à l'heure fixée maintenant, chacune des suivantes à l'heure que le
// témoin fixe quand la précédente se prépare : son tirage vient après.
void TstPilote::Choisit(const QList<QPair<QByteArray, int>> &suite)
{
    QList<QTime> heures;
    for (const auto &[nom, effet] : suite) {
        heures.append(Heure(nom, effet));
        QVERIFY2(heures.last().isValid(), "aucune heure ne tire " + nom);
    }
    Plateforme::FixeHeure(heures.takeFirst());
    temoin.Heures = heures;
}

// La première image est lue par le fil de travail : on attend qu'elle soit montrée, ou
// que la boîte soit revenue.
void TstPilote::Lance()
{
    d->iBbtLancerClick();
    AttendsLeCalme();
}

void TstPilote::AttendsLeCalme()
{
    QTRY_VERIFY(d->Pilote.Etat() == TPilote::Affichage || d->Pilote.Etat() == TPilote::Repos);
}

// Au top qui finit la durée, l'image suivante est presque toujours déjà lue ; sinon elle
// vient dès qu'elle l'est.
void TstPilote::Tops(int n)
{
    for (int i = 0; i < n; ++i) {
        d->horlogeTimer();
        AttendsLeCalme();
    }
}

QSpinBox *TstPilote::Champ(const char *nom) const
{
    return d->findChild<QSpinBox *>(QLatin1String(nom));
}

void TstPilote::VerifieAffiche(const QByteArray &nom)
{
    const QSize taille = tailles.value(nom);
    QVERIFY(!d->isVisible());
    QVERIFY(l->isVisible());
    QVERIFY(d->Pilote.Horloge().isActive());
    QCOMPARE(l->geometry(),
             QRect(QPoint((640 - taille.width()) / 2, (480 - taille.height()) / 2), taille));
    QVERIFY2(MontreLaPhoto(l->Visu()->Image, Mire(taille.width(), taille.height())), nom);
    QCOMPARE(l->Visu()->Image.size(), taille);
    QCOMPARE(temoin.EtatsFautifs, 0);
}

void TstPilote::VerifieAuRepos()
{
    QVERIFY(d->isVisible());
    QVERIFY(!l->isVisible());
    QVERIFY(!d->Pilote.Horloge().isActive());
}

void TstPilote::lancement_data()
{
    QTest::addColumn<bool>("rapide");
    QTest::addColumn<int>("vitesse");

    QTest::newRow("lent, vitesse 1") << false << 1;
    QTest::newRow("rapide, vitesse 20") << true << 20;
    QTest::newRow("lent, vitesse 7") << false << 7;
}

void TstPilote::lancement()
{
    QFETCH(bool, rapide);
    QFETCH(int, vitesse);

    VERIFIE(Monte({{"a.bmp", {8, 6}}}));
    d->findChild<QCheckBox *>(QStringLiteral("iChxProcPuissant"))->setChecked(rapide);
    Champ("vitesse")->setValue(vitesse);
    Champ("attente")->setValue(1);
    VERIFIE(Choisit("a.bmp"));
    d->Pilote.FixeSecondes(9);

    VERIFIE(Lance());
    VERIFIE(VerifieAffiche("a.bmp"));
    QCOMPARE(d->Pilote.Secondes(), quint8(0));
    QCOMPARE(l->ProcPuissant(), rapide);
    QCOMPARE(int(l->Vitesse()), vitesse);
    QCOMPARE(d->Pilote.NomFichier(), d->Catalogue.Premier->Nom);
    QCOMPARE(temoin.Lignes, QStringList({"prepare 316 237 8 6", "reveal 0 0 8 6", "refresh"}));
    QVERIFY(messages.isEmpty());

    // Case et vitesse ne sont lues qu'au lancement.
    d->findChild<QCheckBox *>(QStringLiteral("iChxProcPuissant"))->setChecked(!rapide);
    Champ("vitesse")->setValue(vitesse == 20 ? 2 : 20);
    Tops(1);
    QCOMPARE(temoin.NbDevoilements, 2);
    QCOMPARE(l->ProcPuissant(), rapide);
    QCOMPARE(int(l->Vitesse()), vitesse);
}

// --effects : chaque image a un effet de la liste ; --caption : la légende dit son nom.
void TstPilote::effetsEtLegende()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}}, {.Legende = true, .Effets = {3, 27}}));
    Champ("attente")->setValue(1);
    VERIFIE(Lance());
    for (int i = 0; i < 6; ++i) {
        const QByteArray nom = temoin.Vues.last().first;
        QCOMPARE(l->Legende()->Texte(), QString::fromUtf8(nom));
        QVERIFY(l->Legende()->isVisible());
        Tops(1);
    }
    QCOMPARE(temoin.Vues.size(), 7);
    for (const auto &[nom, effet] : temoin.Vues)
        QVERIFY2(effet == 3 || effet == 27, qPrintable(QString::number(effet)));
    QVERIFY(messages.isEmpty());
}

// En mode photo, la légende dit la date de prise de vue, lue avec la photo ; sans elle, celle
// du fichier.
void TstPilote::legendeDatee()
{
    QFile exif(QStringLiteral(FIXTURES "/dates/jpeg-decalage.jpg"));
    QVERIFY(exif.open(QIODevice::ReadOnly));
    bac->Fichier("prise.jpg", exif.readAll());
    VERIFIE(Monte({{"a.bmp", {8, 6}}}, {.TousFormats = true, .Ordre = TOrdre::Nom, .Legende = true},
                  1));
    const QDateTime fichier = QFileInfo(QFile::decodeName(bac->Chemin("a.bmp"))).lastModified();
    const QString format = QStringLiteral("dd/MM/yyyy HH:mm");
    // La prise de vue à l'heure écrite (12:00, à +02:00), quel que soit le fuseau de la machine ;
    // le fichier à l'heure locale.
    const QMap<QByteArray, QString> attendues{{"a.bmp", "a.bmp  ·  " + fichier.toString(format)},
                                              {"prise.jpg", "prise.jpg  ·  15/06/2010 12:00"}};
    Champ("attente")->setValue(1);
    VERIFIE(Lance());
    for (const QByteArray nom : {"a.bmp", "prise.jpg", "a.bmp"}) {
        QTRY_COMPARE_WITH_TIMEOUT(temoin.Vues.last().first, nom, 5000);
        QCOMPARE(l->Legende()->Texte(), attendues.value(nom));
        Tops(1);
    }
    QVERIFY(messages.isEmpty());
}

// --watch : effacée après sa lecture d'avance, la suivante n'est jamais montrée (le suivi le
// dit dès l'effacement, avant sa liste), et rien n'est dit.
void TstPilote::partieApresSaLecture()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}}, {.Ordre = TOrdre::Nom, .Suivi = true}));
    Champ("attente")->setValue(1);
    VERIFIE(Lance());
    QTRY_VERIFY(!d->Pilote.LectureEnCours());
    QVERIFY(QFile::remove(QFile::decodeName(bac->Chemin("b.bmp"))));
    d->Pilote.Disparue(bac->Chemin("b.bmp"));
    Tops(1);
    QTRY_COMPARE(d->Pilote.Etat(), TPilote::Affichage);
    QCOMPARE(temoin.Vues.size(), 2);
    QCOMPARE(temoin.Vues.last().first, "a.bmp");
    QVERIFY(messages.isEmpty());
    QVERIFY(avertissements.isEmpty());
}

void TstPilote::attendLesImages_data()
{
    QTest::addColumn<bool>("plein");
    QTest::newRow("plein écran") << true;
    QTest::newRow("fenêtre") << false;
}

// --watch --start : rien à montrer n'est pas une fin. L'écran reste noir (la fenêtre cachée
// hors du plein écran), une ligne le dit, sans boîte ; la première image copiée relance le
// diaporama. Tout effacé, de nouveau le noir, sans rien montrer de parti.
void TstPilote::attendLesImages()
{
    QFETCH(bool, plein);
    bac->Fichier("notes.txt", "rien");
    fenetres = std::make_unique<TFenetres>(
        bac->Racine(), TOptions{.PleinEcran = plein, .Suivi = true, .Demarre = true});
    d = fenetres->Diaporama.get();
    l = fenetres->LibGr.get();
    d->Pilote.AvertitPar([this](const QString &texte) { avertissements.append(texte); });
    QSignalSpy fini(&d->Pilote, &TPilote::Fini);
    const QString attente =
        QStringLiteral("Aucune image BMP n'a été trouvée ! Le diaporama attend qu'il en arrive "
                       "dans %1.")
            .arg(QFile::decodeName(bac->Racine()));
    const auto noir = [&] {
        QCOMPARE(d->Pilote.Etat(), TPilote::Vide);
        QCOMPARE(l->isVisible(), plein);
        QVERIFY(l->Visu()->Image.isNull());
        QVERIFY(d->Pilote.Horloge().isActive());
    };
    QVERIFY(d->Demarre());
    VERIFIE(noir());
    QCOMPARE(avertissements, QStringList({attente}));

    bac->Bitmap("a.bmp", {8, 6});
    QTRY_COMPARE_WITH_TIMEOUT(d->Pilote.Etat(), TPilote::Affichage, 10000);
    QVERIFY(d->Pilote.NomFichier().endsWith("/a.bmp"));
    QVERIFY(l->isVisible());
    QVERIFY(QFile::remove(QFile::decodeName(bac->Chemin("a.bmp"))));
    QTRY_COMPARE_WITH_TIMEOUT(d->Pilote.Etat(), TPilote::Vide, 10000);
    VERIFIE(noir());
    QCOMPARE(avertissements, QStringList({attente, attente}));

    bac->Bitmap("b.bmp", {12, 4});
    QTRY_COMPARE_WITH_TIMEOUT(d->Pilote.Etat(), TPilote::Affichage, 10000);
    QVERIFY(d->Pilote.NomFichier().endsWith("/b.bmp"));
    QVERIFY(messages.isEmpty());
    QCOMPARE(fini.size(), 0);
    QVERIFY(!d->isVisible());
}

void TstPilote::arriveesDAbord_data()
{
    QTest::addColumn<int>("ordre");
    QTest::addColumn<bool>("melange");
    QTest::newRow("--order name") << int(TOrdre::Nom) << false;
    QTest::newRow("--shuffle") << int(TOrdre::Tirage) << true;
    QTest::newRow("tirage d'origine") << int(TOrdre::Tirage) << false;
}

// --watch : les neuves passent devant, dans l'ordre de leur arrivée, une fois chacune ; la
// tirée qu'elles ont devancée vient ensuite, puis elles prennent leur place dans l'ordre (le
// tour suivant, avec --shuffle).
void TstPilote::arriveesDAbord()
{
    QFETCH(int, ordre);
    QFETCH(bool, melange);
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}, {"c.bmp", {6, 10}}},
                  {.Melange = melange, .Ordre = TOrdre(ordre)}));
    Champ("attente")->setValue(1);
    VERIFIE(Lance());
    QTRY_VERIFY(!d->Pilote.LectureEnCours());
    const QByteArray dossier =
        d->Catalogue.Premier->Nom.left(d->Catalogue.Premier->Nom.lastIndexOf('/'));
    for (const QByteArray nom : {"n2.bmp", "n1.bmp"}) {
        bac->Bitmap(nom, {4, 3});
        tailles.insert(nom, {4, 3});
        d->Catalogue.AjoutElement(dossier, nom);
    }
    std::vector<QByteArray> chemins;
    for (const TElement *e = d->Catalogue.Premier; e; e = e->Suivant)
        chemins.push_back(e->Nom);
    if (TOrdre(ordre) == TOrdre::Nom)
        std::sort(chemins.begin(), chemins.end());
    d->Pilote.Renouvelle(chemins, {dossier + "/n2.bmp", dossier + "/n1.bmp"});
    Tops(9);
    QByteArrayList vues;
    for (const auto &vue : temoin.Vues)
        vues << vue.first;
    QCOMPARE(vues.mid(1, 2), QByteArrayList({"n2.bmp", "n1.bmp"}));
    QVERIFY(d->Pilote.Arrivees().empty());
    if (TOrdre(ordre) == TOrdre::Nom)
        QCOMPARE(vues, QByteArrayList({"a.bmp", "n2.bmp", "n1.bmp", "b.bmp", "c.bmp", "n1.bmp",
                                       "n2.bmp", "a.bmp", "b.bmp", "c.bmp"}));
    if (melange) {
        // Le tour commencé finit sans elles ; le suivant les a toutes.
        QByteArrayList tour{vues[0], vues[3], vues[4]}, suivant = vues.mid(5, 5);
        std::sort(tour.begin(), tour.end());
        std::sort(suivant.begin(), suivant.end());
        QCOMPARE(tour, QByteArrayList({"a.bmp", "b.bmp", "c.bmp"}));
        QCOMPARE(suivant, QByteArrayList({"a.bmp", "b.bmp", "c.bmp", "n1.bmp", "n2.bmp"}));
    }
    QVERIFY(messages.isEmpty());
}

void TstPilote::tops_data()
{
    QTest::addColumn<int>("attente");

    QTest::newRow("1 s") << 1;
    QTest::newRow("3 s") << 3;
    QTest::newRow("60 s") << 60;
}

void TstPilote::tops()
{
    QFETCH(int, attente);

    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}}));
    Champ("attente")->setValue(attente);
    VERIFIE(Choisit({{"a.bmp", 1}, {"b.bmp", 1}}));
    VERIFIE(Lance());
    VERIFIE(VerifieAffiche("a.bmp"));

    // La photo reste tant que le compte n'a pas atteint la durée.
    for (int i = 1; i < attente; ++i) {
        Tops(1);
        QCOMPARE(int(d->Pilote.Secondes()), i);
    }
    QCOMPARE(temoin.Lignes.count(QStringLiteral("prepare 316 237 8 6")), 1);
    VERIFIE(VerifieAffiche("a.bmp"));

    Tops(1);
    QCOMPARE(d->Pilote.Secondes(), quint8(0));
    QCOMPARE(temoin.Lignes.last(3),
             QStringList({"prepare 314 238 12 4", "reveal 0 0 12 4", "refresh"}));
    VERIFIE(VerifieAffiche("b.bmp"));
    QVERIFY(messages.isEmpty());
}

void TstPilote::attenteRelueAChaqueTop()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}}));
    Champ("attente")->setValue(60);
    VERIFIE(Choisit("a.bmp"));
    VERIFIE(Lance());
    Tops(2);
    QCOMPARE(temoin.NbDevoilements, 1);

    Champ("attente")->setValue(3);
    Tops(1);
    QCOMPARE(temoin.NbDevoilements, 2);
    QCOMPARE(d->Pilote.Secondes(), quint8(0));
}

// Un nombre tapé mais pas encore ramené dans les bornes (lancement par Alt+L) est
// lu à la borne la plus proche : jamais de vitesse nulle ni de durée inaccessible.
void TstPilote::valeursTapees_data()
{
    QTest::addColumn<QString>("attente");
    QTest::addColumn<QString>("vitesse");
    QTest::addColumn<int>("duree");
    QTest::addColumn<int>("vitesseLue");

    QTest::newRow("zéros") << "0"
                           << "0" << 1 << 1;
    QTest::newRow("trop grands") << "75"
                                 << "256" << 60 << 20;
    QTest::newRow("vides") << ""
                           << "" << 1 << 1;
    QTest::newRow("dans les bornes") << "+2"
                                     << "12" << 2 << 12;
}

void TstPilote::valeursTapees()
{
    QFETCH(QString, attente);
    QFETCH(QString, vitesse);
    QFETCH(int, duree);
    QFETCH(int, vitesseLue);

    VERIFIE(Monte({{"a.bmp", {8, 6}}}));
    for (const auto &[nom, frappe] : {std::pair{"attente", attente}, {"vitesse", vitesse}}) {
        Champ(nom)->selectAll();
        QTest::keyClick(Champ(nom), Qt::Key_Delete);
        QTest::keyClicks(Champ(nom), frappe);
        QCOMPARE(Champ(nom)->text(), frappe);
    }
    VERIFIE(Choisit("a.bmp"));
    VERIFIE(Lance());
    QCOMPARE(int(l->Vitesse()), vitesseLue);
    Tops(duree - 1);
    QCOMPARE(temoin.NbDevoilements, 1);
    Tops(1);
    QCOMPARE(temoin.NbDevoilements, 2);
}

// Le compte est sur 8 bits : 255 + 1 donne 0, qui ne vaut aucune durée.
void TstPilote::compteurBoucle()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}}));
    VERIFIE(Choisit("a.bmp"));
    VERIFIE(Lance());
    d->Pilote.FixeSecondes(255);
    Tops(1);
    QCOMPARE(d->Pilote.Secondes(), quint8(0));
    QCOMPARE(temoin.NbDevoilements, 1);
    VERIFIE(VerifieAffiche("a.bmp"));
}

// Les demandes d'arrêt : 0 le gestionnaire d'Échap seul (FormKeyPress), 1 Échap, 2 un clic
// relâché, 3 la fermeture par le gestionnaire de fenêtres (Alt+F4).
static void MoyensDArret(bool champSeul)
{
    QTest::addColumn<int>("moyen");

    if (champSeul)
        QTest::newRow("FormKeyPress seul") << 0;
    QTest::newRow("Échap") << 1;
    QTest::newRow("clic relâché") << 2;
    QTest::newRow("fermeture par le gestionnaire") << 3;
}

void TstPilote::DemandeArret(int moyen)
{
    if (moyen == 0)
        l->FormKeyPress(QChar(27));
    else if (moyen == 1)
        QTest::keyClick(l, Qt::Key_Escape);
    else if (moyen == 2)
        QTest::mouseClick(l->Visu(), Qt::LeftButton, {}, QPoint(2, 2));
    else
        QVERIFY(!l->close());
}

void TstPilote::arret_data()
{
    MoyensDArret(true);
}

void TstPilote::arret()
{
    QFETCH(int, moyen);

    VERIFIE(Monte({{"a.bmp", {8, 6}}}));
    VERIFIE(Choisit("a.bmp"));
    VERIFIE(Lance());
    Tops(1);
    VERIFIE(DemandeArret(moyen));
    QVERIFY(l->Arret());
    QVERIFY(l->isVisible());
    QCOMPARE(temoin.NbDevoilements, 1);

    Tops(1);
    VERIFIE(VerifieAuRepos());

    // Un nouveau lancement repart de zéro, la demande d'arrêt effacée.
    VERIFIE(Lance());
    QVERIFY(!l->Arret());
    QCOMPARE(d->Pilote.Secondes(), quint8(0));
    QCOMPARE(temoin.NbDevoilements, 2);
    VERIFIE(VerifieAffiche("a.bmp"));
    QVERIFY(messages.isEmpty());
}

// Un arrêt demandé en plein effet laisse l'effet finir ; le top suivant le prend.
void TstPilote::arretPendantEffet()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}}));
    VERIFIE(Choisit("a.bmp"));
    temoin.ArreteEnCours = true;
    VERIFIE(Lance());
    VERIFIE(VerifieAffiche("a.bmp"));
    QVERIFY(l->Arret());
    Tops(1);
    VERIFIE(VerifieAuRepos());
}

void TstPilote::listeVide_data()
{
    QTest::addColumn<bool>("tousFormats");
    QTest::addColumn<QString>("message");
    QTest::newRow("bitmaps seuls") << false << QStringLiteral("Aucune image BMP n'a été trouvée !");
    QTest::newRow("tous formats") << true << QStringLiteral("Aucune image n'a été trouvée !");
}

void TstPilote::listeVide()
{
    QFETCH(bool, tousFormats);
    QFETCH(QString, message);
    bac->Fichier("notes.txt", "rien");
    VERIFIE(Monte({}, {tousFormats, false}));
    VERIFIE(Lance());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.front().first, Boite::Erreur);
    QCOMPARE(messages.front().second, message);
    VERIFIE(VerifieAuRepos());
    QCOMPARE(temoin.Lignes, QStringList());
}

// Avec --fit (seule : elle vaut aussi pour les bitmaps), la fenêtre et l'effet travaillent
// sur l'image réduite à l'écran (640 × 480).
void TstPilote::photoAjustee()
{
    VERIFIE(Monte({{"a.bmp", {1280, 720}}}, {false, true}));
    VERIFIE(Choisit("a.bmp"));
    VERIFIE(Lance());
    QVERIFY(messages.isEmpty());
    QCOMPARE(l->geometry(), QRect(0, 60, 640, 360));
    const QImage attendue =
        Mire(1280, 720).scaled(640, 360, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    COMPARE_PIXELS(l->Visu()->Image, attendue.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(temoin.EtatsFautifs, 0);
}

// Avec --fit, l'écran est lu une fois par image, à sa demande : l'image lue d'avance est
// placée sur l'écran où elle a été réduite, même s'il a changé depuis ; la suivante prend le
// nouveau.
void TstPilote::photoAjusteeEcranChange()
{
    VERIFIE(Monte({{"a.bmp", {1280, 720}}}, {false, true}));
    Champ("attente")->setValue(1);
    VERIFIE(Choisit("a.bmp"));
    VERIFIE(Lance());
    struct TEcranRendu
    {
        ~TEcranRendu() { Plateforme::FixeTailleEcran(QSize(640, 480)); }
    } rendu;
    Plateforme::FixeTailleEcran(QSize(800, 600));
    Tops(1);
    QCOMPARE(l->geometry(), QRect(0, 60, 640, 360));
    Tops(1);
    QCOMPARE(l->geometry(), QRect(0, 75, 800, 450));
    QVERIFY(messages.isEmpty());
}

void TstPilote::imageIllisible_data()
{
    QTest::addColumn<bool>("auTop");

    QTest::newRow("au lancement") << false;
    QTest::newRow("à un top") << true;
}

void TstPilote::imageIllisible()
{
    QFETCH(bool, auTop);

    VERIFIE(Monte({{"bon.bmp", {8, 6}}, {"casse.bmp", {}}}));
    Champ("attente")->setValue(1);
    const QByteArray chemin = d->Catalogue.Premier->Nom.endsWith("casse.bmp")
                                  ? d->Catalogue.Premier->Nom
                                  : d->Catalogue.Dernier->Nom;
    if (auTop) {
        VERIFIE(Choisit({{"bon.bmp", 1}, {"casse.bmp", 1}}));
        VERIFIE(Lance());
        VERIFIE(VerifieAffiche("bon.bmp"));
        // Lue d'avance, elle a déjà échoué ; rien n'en est dit avant son tour.
        QTRY_VERIFY(!d->Pilote.LectureEnCours());
        QCoreApplication::processEvents();
        QVERIFY(messages.isEmpty());
        VERIFIE(VerifieAffiche("bon.bmp"));
        Tops(1);
    } else {
        VERIFIE(Choisit("casse.bmp"));
        VERIFIE(Lance());
    }

    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.front().first, Boite::Rapport);
    QCOMPARE(messages.front().second,
             QStringLiteral("Impossible de lire l'image ") + QFile::decodeName(chemin) + '.');
    QCOMPARE(d->Pilote.NomFichier(), chemin);
    VERIFIE(VerifieAuRepos());
    QVERIFY(avertissements.isEmpty());
}

// Sans minuterie, ni l'horloge ni l'attente de rythme ne démarrent : le rapport standard,
// puis la boîte revient au lieu d'attendre un top qui ne viendrait pas.
void TstPilote::manqueDeMinuteries_data()
{
    QTest::addColumn<bool>("rapide");
    QTest::addColumn<int>("effet");

    QTest::newRow("horloge") << false << 1;
    QTest::newRow("minuterie de rythme") << true << 2;
}

void TstPilote::manqueDeMinuteries()
{
    QFETCH(bool, rapide);
    QFETCH(int, effet);

    VERIFIE(Monte({{"a.bmp", {8, 6}}}));
    d->findChild<QCheckBox *>(QStringLiteral("iChxProcPuissant"))->setChecked(rapide);
    VERIFIE(Choisit("a.bmp", effet));
    Plateforme::ManqueDeMinuteries(true);
    VERIFIE(Lance());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.front().first, Boite::Rapport);
    QCOMPARE(messages.front().second, QStringLiteral("Pas assez de timers disponibles."));
    VERIFIE(VerifieAuRepos());
    QVERIFY(!l->iTmProcPuissant()->isActive());
    QVERIFY(!l->Photo());
    // L'effet 2 s'est arrêté à son premier point de rythme, après une ligne sur six.
    QCOMPARE(temoin.NbDevoilements, 1);
    QCOMPARE(temoin.NbRythmes, 0);

    Plateforme::ManqueDeMinuteries(false);
    VERIFIE(Choisit("a.bmp"));
    VERIFIE(Lance());
    VERIFIE(VerifieAffiche("a.bmp"));
}

// La boîte « A propos » est modale : la boîte de réglages ne prend rien tant qu'elle est là.
void TstPilote::commandeAPropos()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}}));
    TFrmAPropos *apropos = fenetres->FrmAPropos.get();
    QWidget *modale = nullptr;
    QTimer::singleShot(0, apropos, [apropos, &modale] {
        modale = QApplication::activeModalWidget();
        apropos->findChild<QPushButton *>(QStringLiteral("iBbtOk"))->click();
    });
    QTimer garde;
    connect(&garde, &QTimer::timeout, apropos, [apropos] { apropos->done(-1); });
    garde.start(10000);
    d->BitBtn2Click();
    QCOMPARE(modale, apropos);
    QCOMPARE(apropos->result(), int(QDialog::Accepted));
    QVERIFY(!apropos->isVisible());
    VERIFIE(VerifieAuRepos());
}

// Les tirages d'image et d'effet viennent dans le même ordre qu'à l'origine, où l'image
// suivante se tirait au top : chacune de l'heure fixée pendant la préparation de la
// précédente, l'effet juste après l'image, même quand l'effet d'avant a réamorcé le
// générateur (23 à 26).
void TstPilote::memesTiragesQuAvant()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}, {"c.bmp", {6, 10}}}));
    Champ("attente")->setValue(1);
    const QList<QPair<QByteArray, int>> suite{{"a.bmp", 23}, {"b.bmp", 2},  {"c.bmp", 26},
                                              {"a.bmp", 24}, {"a.bmp", 25}, {"b.bmp", 1}};
    VERIFIE(Choisit(suite));
    VERIFIE(Lance());
    Tops(int(suite.size()) - 1);
    QCOMPARE(temoin.Vues, suite);
    VERIFIE(VerifieAffiche("b.bmp"));
    QVERIFY(messages.isEmpty());
}

// a puis b, de cette durée ; la lecture de a est permise, celle de b retenue.
void TstPilote::LanceAvecLectureRetenue(int attente)
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}}));
    retenu = std::make_unique<TLiseuseRetenue>();
    d->Pilote.LitAvec(retenu->Liseuse());
    Champ("attente")->setValue(attente);
    VERIFIE(Choisit({{"a.bmp", 1}, {"b.bmp", 1}}));
    retenu->Permis.release();
    VERIFIE(Lance());
}

// L'image suivante se lit pendant que l'autre est montrée : quand sa lecture prend du
// temps, le top qui finit la durée la montre tout de suite.
void TstPilote::lectureLenteSansRetard()
{
    VERIFIE(LanceAvecLectureRetenue(3));
    VERIFIE(VerifieAffiche("a.bmp"));
    QTRY_COMPARE(retenu->LecturesDe("b.bmp"), 1);

    // La lecture retenue n'arrête ni l'horloge ni l'interface.
    Tops(2);
    VERIFIE(VerifieAffiche("a.bmp"));
    QVERIFY(d->Pilote.LectureEnCours());
    retenu->Permis.release();
    QTRY_VERIFY(!d->Pilote.LectureEnCours());
    VERIFIE(VerifieAffiche("a.bmp"));

    d->horlogeTimer();
    QCOMPARE(d->Pilote.Etat(), TPilote::Affichage);
    VERIFIE(VerifieAffiche("b.bmp"));
    QCOMPARE(retenu->LecturesDe("a.bmp"), 1);
}

void TstPilote::arretPendantUneLectureLente_data()
{
    MoyensDArret(false);
}

// La durée finie, l'image suivante se lit encore : une demande d'arrêt ramène la boîte
// sans attendre la lecture, dont le résultat est jeté.
void TstPilote::arretPendantUneLectureLente()
{
    QFETCH(int, moyen);

    VERIFIE(LanceAvecLectureRetenue(1));
    d->horlogeTimer();
    QCOMPARE(d->Pilote.Etat(), TPilote::Attente);
    QVERIFY(l->isVisible());
    QVERIFY(!d->isVisible());
    QVERIFY(MontreLaPhoto(l->Visu()->Image, Mire(8, 6)));

    VERIFIE(DemandeArret(moyen));
    VERIFIE(VerifieAuRepos());

    retenu->Permis.release();
    QTRY_VERIFY(!d->Pilote.LectureEnCours());
    QCoreApplication::processEvents();
    VERIFIE(VerifieAuRepos());
    QCOMPARE(temoin.NbDevoilements, 1);

    // Un nouveau diaporama part de sa propre lecture.
    retenu->Permis.release(10);
    VERIFIE(Choisit("b.bmp"));
    VERIFIE(Lance());
    VERIFIE(VerifieAffiche("b.bmp"));
    QVERIFY(messages.isEmpty());
}

// Ce que la sortie d'erreur ajoute au message d'une image cassée des essais (ni bitmap ni
// photo) ; la boîte garde le message d'origine.
const QString Raison = QStringLiteral(" : format non pris en charge");

// En mode photo, une image illisible est passée à son tour : son chemin et la raison sur
// la sortie d'erreur, une fois ; elle n'est plus tirée, le diaporama continue.
void TstPilote::photosCasseesPassees()
{
    VERIFIE(Monte({{"bon.bmp", {8, 6}}, {"casse1.bmp", {}}, {"casse2.png", {}}, {"casse3.jpg", {}}},
                  {.TousFormats = true}));
    retenu = std::make_unique<TLiseuseRetenue>();
    retenu->Permis.release(1000);
    d->Pilote.LitAvec(retenu->Liseuse());
    Champ("attente")->setValue(1);
    VERIFIE(Choisit("casse1.bmp"));
    VERIFIE(Lance());
    VERIFIE(VerifieAffiche("bon.bmp"));
    Tops(12);
    VERIFIE(VerifieAffiche("bon.bmp"));
    QVERIFY(messages.isEmpty());

    QStringList attendus;
    for (const TElement *e = d->Catalogue.Premier; e; e = e->Suivant) {
        const QByteArray nom = e->Nom.mid(e->Nom.lastIndexOf('/') + 1);
        if (nom == "bon.bmp")
            continue;
        QVERIFY2(retenu->LecturesDe(nom) <= 1, nom);
        if (retenu->LecturesDe(nom) == 1)
            attendus << QStringLiteral("Impossible de lire l'image ") + QFile::decodeName(e->Nom) +
                            Raison;
    }
    QVERIFY(attendus.size() >= 1);
    QCOMPARE(avertissements.size(), attendus.size());
    for (const QString &a : attendus)
        QVERIFY2(avertissements.contains(a), qPrintable(a));
    QVERIFY(avertissements.contains(QStringLiteral("Impossible de lire l'image ") +
                                    QFile::decodeName(bac->Chemin("casse1.bmp")) + Raison));
}

// Quand toutes ont échoué, le rapport d'origine pour la dernière, et la boîte revient. Les
// autres ne sont dites qu'une fois, même d'un diaporama à l'autre.
void TstPilote::photosToutesCassees()
{
    VERIFIE(Monte({{"casse1.bmp", {}}, {"casse2.png", {}}}, {.TousFormats = true}));
    for (int lancement = 1; lancement <= 2; ++lancement) {
        VERIFIE(Choisit("casse1.bmp"));
        VERIFIE(Lance());
        VERIFIE(VerifieAuRepos());
        QCOMPARE(messages.size(), lancement);
        QCOMPARE(messages.last().first, Boite::Rapport);
        QCOMPARE(messages.last().second, QStringLiteral("Impossible de lire l'image ") +
                                             QFile::decodeName(d->Pilote.NomFichier()) + '.');
        QCOMPARE(avertissements,
                 QStringList(QStringLiteral("Impossible de lire l'image ") +
                             QFile::decodeName(bac->Chemin("casse1.bmp")) + Raison));
        QVERIFY(d->Pilote.NomFichier().endsWith("casse2.png"));
    }
    QCOMPARE(temoin.NbDevoilements, 0);
}

// --shuffle : chaque tour montre chaque image une fois, dans un ordre tiré à son début ;
// jamais deux fois la même de suite, même d'un tour au suivant. L'heure change d'un
// centième à chaque image.
void TstPilote::melange()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}, {"c.bmp", {6, 10}}}, {.Melange = true}));
    Champ("attente")->setValue(1);
    const int tours = 20;
    for (int i = 0; i < 3 * tours; ++i)
        temoin.Heures.append(QTime(9, 0).addMSecs(10 * i));
    Plateforme::FixeHeure(temoin.Heures.takeFirst());
    VERIFIE(Lance());
    Tops(3 * tours - 1);
    QCOMPARE(temoin.Vues.size(), 3 * tours);

    QSet<QByteArrayList> ordres;
    for (int t = 0; t < tours; ++t) {
        QByteArrayList tour;
        for (int i = 0; i < 3; ++i)
            tour << temoin.Vues[3 * t + i].first;
        ordres.insert(tour);
        std::sort(tour.begin(), tour.end());
        QCOMPARE(tour, QByteArrayList({"a.bmp", "b.bmp", "c.bmp"}));
    }
    for (int i = 1; i < temoin.Vues.size(); ++i)
        QVERIFY2(temoin.Vues[i].first != temoin.Vues[i - 1].first, qPrintable(QString::number(i)));
    QVERIFY(ordres.size() > 1);
}

void TstPilote::ordreFixe_data()
{
    QTest::addColumn<int>("ordre");
    QTest::addColumn<int>("fils"); // ceux de Qt ; 0 : selon la machine

    QTest::newRow("name") << int(TOrdre::Nom) << 0;
    // Faites dans l'ordre de leurs noms : à la même seconde, le nom les départage.
    QTest::newRow("date, Qt sur un seul fil") << int(TOrdre::Date) << 1;
}

// --order name|date : l'ordre rangé hors du fil de l'interface, suivi en boucle, même quand
// Qt n'a qu'un fil pour lire les dates.
void TstPilote::ordreFixe()
{
    QFETCH(int, ordre);
    QFETCH(int, fils);
    QThreadPool *const reservoir = QThreadPool::globalInstance();
    const auto remet = qScopeGuard(
        [reservoir, avant = reservoir->maxThreadCount()] { reservoir->setMaxThreadCount(avant); });
    if (fils)
        reservoir->setMaxThreadCount(fils);
    VERIFIE(Monte({{"1.bmp", {8, 6}}, {"2.bmp", {12, 4}}, {"10.bmp", {6, 10}}},
                  {.Ordre = TOrdre(ordre)}));
    Champ("attente")->setValue(1);
    VERIFIE(Lance());
    Tops(3);
    QByteArrayList vues;
    for (const auto &vue : temoin.Vues)
        vues << vue.first;
    QCOMPARE(vues, QByteArrayList({"1.bmp", "2.bmp", "10.bmp", "1.bmp"}));
}

void TstPilote::pleinEcran_data()
{
    QTest::addColumn<QSize>("taille");
    QTest::addColumn<QRect>("place");

    QTest::newRow("petite, centrée") << QSize(8, 6) << QRect(316, 237, 8, 6);
    QTest::newRow("large, coupée à l'écran") << QSize(1000, 100) << QRect(0, 190, 640, 100);
    QTest::newRow("plus grande que l'écran") << QSize(700, 500) << QRect(0, 0, 640, 480);
}

// --fullscreen : la fenêtre couvre l'écran en noir, l'image à la place où l'aurait mise
// sa fenêtre ; elle reste montrée d'une image à l'autre. Un clic dans la marge arrête.
void TstPilote::pleinEcran()
{
    QFETCH(QSize, taille);
    QFETCH(QRect, place);

    VERIFIE(Monte({{"a.bmp", taille}}, {.PleinEcran = true}));
    Champ("attente")->setValue(1);
    VERIFIE(Choisit("a.bmp"));
    VERIFIE(Lance());
    QVERIFY(l->windowState() & Qt::WindowFullScreen);
    QCOMPARE(l->Visu()->geometry(), place);
    QVERIFY(MontreLaPhoto(l->Visu()->Image, Mire(taille.width(), taille.height())));
    const QImage vue = l->grab(QRect(0, 0, 640, 480)).toImage();
    if (place.left() > 0)
        QCOMPARE(vue.pixel(0, place.top()), qRgb(0, 0, 0));
    if (place.top() > 0)
        QCOMPARE(vue.pixel(place.left(), 0), qRgb(0, 0, 0));
    QCOMPARE(vue.pixel(place.topLeft()), l->Visu()->Image.pixel(0, 0));

    TCaches caches;
    l->installEventFilter(&caches);
    Tops(1);
    l->removeEventFilter(&caches);
    QCOMPARE(caches.Nombre, 0);
    QCOMPARE(temoin.NbDevoilements, 2);
    QCOMPARE(temoin.EtatsFautifs, 0);
    QCOMPARE(l->Visu()->geometry(), place);
    if (place.left() > 0) {
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(l->Arret());
        Tops(1);
        VERIFIE(VerifieAuRepos());
    }
}

void TstPilote::fondDesTransparences_data()
{
    QTest::addColumn<bool>("pleinEcran");
    QTest::addColumn<bool>("noir"); // sinon, la couleur de la fenêtre

    QTest::newRow("fenêtre") << false << false;
    QTest::newRow("plein écran") << true << true;
}

// En mode photo, ce qu'une photo a de transparent prend la couleur de ce qui l'entoure à
// l'écran : celle de la fenêtre, ou le noir du plein écran.
void TstPilote::fondDesTransparences()
{
    QFETCH(bool, pleinEcran);
    QFETCH(bool, noir);
    QFile logo(QStringLiteral(FIXTURES "/photos/transparente.png"));
    QVERIFY(logo.open(QIODevice::ReadOnly));
    bac->Fichier("logo.png", logo.readAll());
    VERIFIE(Monte({}, {.TousFormats = true, .PleinEcran = pleinEcran}, 1));
    VERIFIE(Choisit("logo.png"));
    VERIFIE(Lance());
    const QImage &image = l->Visu()->Image;
    QCOMPARE(image.size(), QSize(16, 12));
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::red));
    QCOMPARE(image.pixelColor(12, 9),
             noir ? QColor(Qt::black) : l->palette().color(QPalette::Base));
    QVERIFY(messages.isEmpty());
}

// --keys : Espace arrête le compte et le reprend ; Droite montre la suivante tout de
// suite, Gauche la précédente, puis Droite revient par le même chemin avant d'en tirer une
// nouvelle.
void TstPilote::touches()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}, {"c.bmp", {6, 10}}}, {.Touches = true}));
    Champ("attente")->setValue(1);
    VERIFIE(Choisit({{"a.bmp", 1}, {"b.bmp", 1}, {"c.bmp", 1}}));
    VERIFIE(Lance());

    QTest::keyClick(l, Qt::Key_Space);
    QVERIFY(d->Pilote.EnPause());
    Tops(3);
    QCOMPARE(d->Pilote.Secondes(), quint8(0));
    VERIFIE(VerifieAffiche("a.bmp"));
    QTest::keyClick(l, Qt::Key_Space);
    QVERIFY(!d->Pilote.EnPause());
    Tops(1);
    VERIFIE(VerifieAffiche("b.bmp"));

    const auto touche = [this](Qt::Key cle, const char *attendue) {
        const qsizetype avant = temoin.Vues.size();
        QTest::keyClick(l, cle);
        AttendsLeCalme();
        QCOMPARE(temoin.Vues.size(), avant + 1);
        VerifieAffiche(attendue);
    };
    VERIFIE(touche(Qt::Key_Right, "c.bmp"));
    VERIFIE(touche(Qt::Key_Left, "b.bmp"));
    VERIFIE(touche(Qt::Key_Left, "a.bmp"));
    // Rien avant la première : Gauche ne fait rien.
    QTest::keyClick(l, Qt::Key_Left);
    QCOMPARE(d->Pilote.Etat(), TPilote::Affichage);
    VERIFIE(touche(Qt::Key_Right, "b.bmp"));
    VERIFIE(touche(Qt::Key_Right, "c.bmp"));
    // Au bout de l'historique, un nouveau tirage (l'heure est restée celle de c).
    VERIFIE(touche(Qt::Key_Right, "c.bmp"));
    QVERIFY(messages.isEmpty());
    QCOMPARE(temoin.EtatsFautifs, 0);
}

// Droite pressée pendant un effet : l'effet va à son terme, puis la suivante vient.
void TstPilote::touchePendantEffet()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}}, {.Touches = true}));
    Champ("attente")->setValue(60);
    VERIFIE(Choisit({{"a.bmp", 2}, {"b.bmp", 1}}));
    temoin.ToucheEnCours = Qt::Key_Right;
    VERIFIE(Lance());
    QTRY_COMPARE(temoin.Vues.size(), 2);
    AttendsLeCalme();
    VERIFIE(VerifieAffiche("b.bmp"));
    QCOMPARE(temoin.Lignes.count(QStringLiteral("reveal 0 0 8 1")), 1);
    QCOMPARE(temoin.Lignes.count(QStringLiteral("reveal 0 5 8 6")), 1);
}

// Échap puis Droite pendant un effet : l'arrêt l'emporte ; le top suivant ramène la boîte, et
// aucune autre image ne vient.
void TstPilote::arretEtTouchePendantEffet()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}}, {.Touches = true}));
    Champ("attente")->setValue(60);
    VERIFIE(Choisit({{"a.bmp", 2}, {"b.bmp", 1}}));
    temoin.ArreteEnCours = true;
    temoin.ToucheEnCours = Qt::Key_Right;
    VERIFIE(Lance());
    VERIFIE(VerifieAffiche("a.bmp"));
    QTest::keyClick(l, Qt::Key_Left);
    Tops(1);
    VERIFIE(VerifieAuRepos());
    QCOMPARE(temoin.Vues.size(), 1);
}

// Sans --keys, Espace, Droite et Gauche sont ignorées, comme toute touche autre qu'Échap.
void TstPilote::touchesSansOption()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}}));
    VERIFIE(Choisit({{"a.bmp", 1}, {"b.bmp", 1}}));
    VERIFIE(Lance());
    for (Qt::Key cle : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Left})
        QTest::keyClick(l, cle);
    QCoreApplication::processEvents();
    QVERIFY(!d->Pilote.EnPause());
    QVERIFY(!l->Arret());
    QCOMPARE(temoin.Vues.size(), 1);
    VERIFIE(VerifieAffiche("a.bmp"));
}

// --keys pendant qu'une lecture lente tourne : Gauche l'annule et demande la précédente ;
// Gauche répétée ne recommence pas la sienne ; Droite la remplace par la suivante. Une seule
// lecture à la fois, et ce qui est annulé n'est ni montré ni passé comme illisible.
void TstPilote::touchesAnnulentLaLecture()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}, {"c.bmp", {6, 10}}},
                  {.TousFormats = true, .Touches = true}));
    retenu = std::make_unique<TLiseuseRetenue>();
    d->Pilote.LitAvec(retenu->Liseuse());
    Champ("attente")->setValue(60);
    VERIFIE(Choisit({{"a.bmp", 1}, {"b.bmp", 1}, {"c.bmp", 1}}));
    retenu->Permis.release(2);
    VERIFIE(Lance());
    QTRY_VERIFY(!d->Pilote.LectureEnCours());
    QTest::keyClick(l, Qt::Key_Right);
    AttendsLeCalme();
    VERIFIE(VerifieAffiche("b.bmp"));
    QTRY_COMPARE(retenu->LecturesDe("c.bmp"), 1);

    QTest::keyClick(l, Qt::Key_Left);
    QCOMPARE(d->Pilote.Etat(), TPilote::Attente);
    QTRY_COMPARE(retenu->Annulees.loadAcquire(), 1);
    QTRY_COMPARE(retenu->LecturesDe("a.bmp"), 2);
    for (int i = 0; i < 50; ++i)
        QTest::keyClick(l, Qt::Key_Left);
    QTest::qWait(20);
    QCOMPARE(retenu->LecturesDe("a.bmp"), 2);
    QCOMPARE(retenu->Annulees.loadAcquire(), 1);

    // Droite, Gauche, Droite : chaque fois l'autre demande, celle d'avant annulée.
    for (Qt::Key cle : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Right}) {
        const qsizetype avant = retenu->Commencees().size();
        QTest::keyClick(l, cle);
        QTRY_COMPARE(retenu->Commencees().size(), avant + 1);
    }
    QCOMPARE(retenu->Commencees().mid(3), QByteArrayList({"a.bmp", "c.bmp", "a.bmp", "c.bmp"}));
    QTRY_COMPARE(retenu->Annulees.loadAcquire(), 4);
    QCOMPARE(d->Pilote.Etat(), TPilote::Attente);
    // Rien n'a changé à l'écran ; la dernière demandée vient quand elle est lue.
    QVERIFY(MontreLaPhoto(l->Visu()->Image, Mire(12, 4)));
    QVERIFY(avertissements.isEmpty());
    retenu->Permis.release();
    AttendsLeCalme();
    VERIFIE(VerifieAffiche("c.bmp"));
    QCOMPARE(retenu->PlusALaFois.loadAcquire(), 1);
    QVERIFY(messages.isEmpty());
}

// Une lecture qui ne s'arrête pas à son échéance (sourde) : Échap ramène la boîte tout de
// suite, un nouveau diaporama a sa fenêtre et son Échap, et la fin du pilote ne l'attend pas.
// Son résultat, venu après, n'est jamais montré.
void TstPilote::arretSansAttendreLaLecture()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}}, {.TousFormats = true}));
    retenu = std::make_unique<TLiseuseRetenue>();
    retenu->Sourd = true;
    d->Pilote.LitAvec(retenu->Liseuse());
    for (int lancement = 0; lancement < 2; ++lancement) {
        d->iBbtLancerClick();
        QTRY_VERIFY(l->isVisible());
        QCOMPARE(d->Pilote.Etat(), TPilote::Attente);
        QTest::keyClick(l, Qt::Key_Escape);
        VERIFIE(VerifieAuRepos());
    }
    QCOMPARE(retenu->LecturesDe("a.bmp"), 1);
    QVERIFY(d->Pilote.LectureEnCours());

    QElapsedTimer montre;
    montre.start();
    fenetres.reset();
    QVERIFY(montre.elapsed() < 500);
    QCOMPARE(TTravailleur::LecturesEnCours(), 1);
    retenu->Permis.release();
    QTRY_COMPARE(TTravailleur::LecturesEnCours(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(temoin.NbDevoilements, 0);
    QVERIFY(avertissements.isEmpty());
    QVERIFY(messages.isEmpty());
}

void TstPilote::fenetreVide_data()
{
    QTest::addColumn<bool>("pleinEcran");
    QTest::addColumn<int>("moyen");

    QTest::newRow("fenêtre, Échap") << false << 1;
    QTest::newRow("fenêtre, clic") << false << 2;
    QTest::newRow("plein écran, Alt+F4") << true << 3;
    QTest::newRow("plein écran, clic") << true << 2;
}

// La première image se fait attendre : la fenêtre paraît vide, centrée, de la couleur de la
// fenêtre (en plein écran, tout l'écran en noir), et la demande d'arrêt y vaut. Lue vite, elle
// paraît comme à l'origine, sans fenêtre vide avant elle.
void TstPilote::fenetreVide()
{
    QFETCH(bool, pleinEcran);
    QFETCH(int, moyen);

    VERIFIE(Monte({{"a.bmp", {8, 6}}}, {.PleinEcran = pleinEcran}));
    retenu = std::make_unique<TLiseuseRetenue>();
    d->Pilote.LitAvec(retenu->Liseuse());
    d->iBbtLancerClick();
    QTRY_VERIFY(l->isVisible());
    QCOMPARE(d->Pilote.Etat(), TPilote::Attente);
    QVERIFY(temoin.Lignes.isEmpty());
    const QImage vue = l->grab().toImage();
    const QRect ecran(0, 0, 640, 480);
    if (pleinEcran) {
        QVERIFY(l->windowState() & Qt::WindowFullScreen);
        QCOMPARE(vue.pixel(320, 240), qRgb(0, 0, 0));
    } else {
        QVERIFY(ecran.contains(l->geometry()));
        QVERIFY((l->geometry().center() - ecran.center()).manhattanLength() <= 2);
        QCOMPARE(vue.pixel(vue.width() / 2, vue.height() / 2),
                 l->palette().color(QPalette::Base).rgb());
    }
    if (moyen == 2)
        QTest::mouseClick(pleinEcran ? static_cast<QWidget *>(l) : l->Visu(), Qt::LeftButton, {},
                          QPoint(1, 1));
    else
        VERIFIE(DemandeArret(moyen));
    VERIFIE(VerifieAuRepos());
    QCOMPARE(temoin.NbDevoilements, 0);

    // Lue tout de suite : une seule apparition, celle de la préparation.
    retenu->Permis.release(1000);
    QTRY_VERIFY(!d->Pilote.LectureEnCours());
    TApparitions apparitions;
    l->installEventFilter(&apparitions);
    VERIFIE(Choisit("a.bmp"));
    VERIFIE(Lance());
    l->removeEventFilter(&apparitions);
    QCOMPARE(apparitions.Nombre, 1);
    QCOMPARE(temoin.Lignes.first().left(7), QStringLiteral("prepare"));
}

void TstPilote::tirageEcartees_data()
{
    QTest::addColumn<bool>("melange");

    QTest::newRow("tirage d'origine") << false;
    QTest::newRow("--shuffle") << true;
}

// Les écartées ne reviennent plus, même celle qui restait dans le tour ; les autres viennent
// toutes (une fois par tour avec --shuffle). Une écartée ne se dit qu'une fois, de tous les
// diaporamas ; quand toutes le sont, le tirage est épuisé.
void TstPilote::tirageEcartees()
{
    QFETCH(bool, melange);

    TCatalogue catalogue;
    const int n = 40;
    for (int i = 0; i < n; ++i)
        catalogue.AjoutElement("/d", QByteArray::number(i) + ".jpg");
    TTirage tirage(catalogue, melange);
    tirage.Recommence();
    QSet<QByteArray> ecartees;
    int heure = 0;
    const auto suivante = [&] {
        Plateforme::FixeHeure(QTime(10, 0).addMSecs(10 * heure++));
        return tirage.Suivante();
    };
    // Une sur trois écartée à son tirage, et une autre encore dans le tour : le premier tour
    // finit sur celles qui restent.
    QSet<QByteArray> tirees;
    for (int i = 0; i < 30; ++i) {
        const QByteArray chemin = suivante();
        QVERIFY2(!ecartees.contains(chemin), chemin);
        QVERIFY2(!melange || !tirees.contains(chemin), chemin);
        tirees.insert(chemin);
        if (i % 3 == 0) {
            QVERIFY(tirage.Ecarte(chemin));
            ecartees.insert(chemin);
        }
    }
    for (const TElement *e = catalogue.Premier; e; e = e->Suivant) {
        if (!tirees.contains(e->Nom)) {
            QVERIFY(tirage.Ecarte(e->Nom));
            ecartees.insert(e->Nom);
            break;
        }
    }
    QVERIFY(!tirage.Ecarte(*ecartees.begin()));
    const int restantes = n - int(ecartees.size());
    if (melange) {
        while (int(tirees.size()) < n - 1) {
            const QByteArray chemin = suivante();
            QVERIFY2(!ecartees.contains(chemin) && !tirees.contains(chemin), chemin);
            tirees.insert(chemin);
        }
    }
    QSet<QByteArray> vues;
    for (int tour = 0; tour < 4; ++tour) {
        QSet<QByteArray> duTour;
        for (int i = 0; i < restantes; ++i) {
            const QByteArray chemin = suivante();
            QVERIFY2(!ecartees.contains(chemin), chemin);
            duTour.insert(chemin);
            vues.insert(chemin);
        }
        if (melange)
            QCOMPARE(int(duTour.size()), restantes);
    }
    if (melange)
        QCOMPARE(int(vues.size()), restantes);
    QVERIFY(!tirage.Epuise());

    // Un autre diaporama : toutes reviennent ; écartées de nouveau, on ne les redit pas.
    tirage.Recommence();
    for (const TElement *e = catalogue.Premier; e; e = e->Suivant)
        QCOMPARE(tirage.Ecarte(e->Nom), !ecartees.contains(e->Nom));
    QVERIFY(tirage.Epuise());
    Plateforme::FixeHeure(std::nullopt);
}

QTEST_MAIN(TstPilote)
#include "tst_pilote.moc"

// --kiosk : les clics, Espace, les flèches, les autres touches et la fermeture ne font rien,
// --keys compris, ni Échap répétée en la tenant ; Échap trois fois, l'arrêt au top suivant.
void TstPilote::kiosque()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}}, {.Touches = true, .Kiosque = true}));
    VERIFIE(Choisit("a.bmp"));
    VERIFIE(Lance());
    QTest::mouseClick(l->Visu(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(l, Qt::RightButton, {}, QPoint(1, 1));
    for (const Qt::Key touche : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Left, Qt::Key_Return,
                                 Qt::Key_Q, Qt::Key_Escape, Qt::Key_Escape})
        QTest::keyClick(l, touche);
    QVERIFY(!l->close());
    for (int i = 0; i < 3; ++i) {
        QKeyEvent tenue(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(l, &tenue);
    }
    QVERIFY(!l->Arret());
    QVERIFY(!d->Pilote.EnPause());
    QCOMPARE(temoin.NbDevoilements, 1);
    Tops(1);
    QCOMPARE(d->Pilote.Etat(), TPilote::Affichage);
    QTest::keyClick(l, Qt::Key_Escape);
    QVERIFY(l->Arret());
    Tops(1);
    VERIFIE(VerifieAuRepos());
    QVERIFY(messages.isEmpty());
}

void TstPilote::nuit_data()
{
    QTest::addColumn<bool>("plein");
    QTest::addColumn<bool>("effacee");
    QTest::newRow("plein écran") << true << false;
    QTest::newRow("fenêtre") << false << false;
    QTest::newRow("la montrée effacée pendant la nuit") << true << true;
}

// --hours 08:00-22:00 : à 22:00, l'image montrée passe sous le noir (la fenêtre se cache hors
// du plein écran), le compte des secondes s'arrête, l'horloge bat toujours, les touches ne
// commandent rien ; à 08:00, le
// diaporama reprend où il en était : la même image, ses secondes restantes. Effacée pendant
// la nuit, elle ne revient pas : la suivante paraît.
void TstPilote::nuit()
{
    QFETCH(bool, plein);
    QFETCH(bool, effacee);
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}}, {.PleinEcran = plein,
                                                            .Touches = true,
                                                            .Ordre = TOrdre::Nom,
                                                            .Duree = 3,
                                                            .Effets = {1},
                                                            .Heures = THoraire{8 * 60, 22 * 60}}));
    const auto montre = [&](const QByteArray &nom) {
        QVERIFY(d->Pilote.NomFichier().endsWith('/' + nom));
        QVERIFY(d->Pilote.Horloge().isActive());
        QVERIFY2(MontreLaPhoto(l->Visu()->Image, Mire(tailles[nom].width(), tailles[nom].height())),
                 nom);
    };
    Plateforme::FixeHeure(QTime(21, 59, 58));
    VERIFIE(Lance());
    Tops(1);
    QCOMPARE(d->Pilote.Secondes(), quint8(1));
    Plateforme::FixeHeure(QTime(22, 0));
    Tops(1);
    const auto voilee = [&] {
        QVERIFY(d->Pilote.Nuit());
        QCOMPARE(l->isVisible(), plein);
        QVERIFY(!l->Visu()->isVisible());
        QVERIFY(d->Pilote.Horloge().isActive());
        QCOMPARE(d->Pilote.Secondes(), quint8(1));
        QCOMPARE(temoin.NbDevoilements, 1);
    };
    VERIFIE(voilee());
    // La nuit, --keys ne commande rien : Droite n'arrête pas l'horloge qui guette le jour.
    QTest::keyClick(l, Qt::Key_Right);
    QTest::keyClick(l, Qt::Key_Space);
    VERIFIE(voilee());
    QVERIFY(!d->Pilote.EnPause());
    Tops(5);
    if (effacee)
        d->Pilote.Disparue(bac->Chemin("a.bmp"));
    Plateforme::FixeHeure(QTime(7, 59, 59));
    Tops(1);
    VERIFIE(voilee());
    Plateforme::FixeHeure(QTime(8, 0));
    Tops(1);
    QVERIFY(!d->Pilote.Nuit());
    QVERIFY(l->isVisible());
    QVERIFY(l->Visu()->isVisible());
    if (effacee) {
        QCOMPARE(temoin.NbDevoilements, 2);
        VERIFIE(montre("b.bmp"));
        return;
    }
    VERIFIE(montre("a.bmp"));
    Tops(1);
    QCOMPARE(temoin.NbDevoilements, 1);
    Tops(1);
    QCOMPARE(temoin.NbDevoilements, 2);
    VERIFIE(montre("b.bmp"));
    QVERIFY(messages.isEmpty());
}

// Lancé hors des heures, le diaporama lit sa première image sans la montrer ; elle paraît au
// début de la plage, qui passe ici minuit.
void TstPilote::lanceLaNuit()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}}, {.Effets = {1}, .Heures = THoraire{22 * 60, 7 * 60}}));
    Plateforme::FixeHeure(QTime(12, 0));
    d->iBbtLancerClick();
    QTRY_VERIFY(!d->Pilote.LectureEnCours());
    QCoreApplication::processEvents();
    QVERIFY(d->Pilote.Nuit());
    QCOMPARE(d->Pilote.Etat(), TPilote::Attente);
    QCOMPARE(temoin.NbDevoilements, 0);
    QVERIFY(!l->isVisible());
    Plateforme::FixeHeure(QTime(22, 0));
    Tops(1);
    QVERIFY(!d->Pilote.Nuit());
    VERIFIE(VerifieAffiche("a.bmp"));
}

void TstPilote::notification_data()
{
    QTest::addColumn<QByteArray>("pour"); // WATCHDOG_PID ; « moi » : ce processus
    QTest::addColumn<bool>("battement");
    QTest::newRow("chien de garde") << QByteArray() << true;
    QTest::newRow("pour ce processus") << QByteArray("moi") << true;
    QTest::newRow("pour un autre processus") << QByteArray("1") << false;
}

// systemd (Type=notify) : READY=1 à la première image montrée, STATUS= qui la nomme (un nom
// à saut de ligne n'y forge aucune autre ligne), WATCHDOG=1 au premier top puis plus avant la
// moitié de WATCHDOG_USEC, et seulement pour ce processus ; STOPPING=1 à la fin.
void TstPilote::notification()
{
    QFETCH(QByteArray, pour);
    QFETCH(bool, battement);
    const int prise = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    QVERIFY(prise >= 0);
    const QByteArray nom =
        "pivorelle-essai-" + QByteArray::number(QCoreApplication::applicationPid());
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::memcpy(adresse.sun_path + 1, nom.constData(), size_t(nom.size()));
    QCOMPARE(bind(prise, reinterpret_cast<const sockaddr *>(&adresse),
                  socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(nom.size()))),
             0);
    qputenv("NOTIFY_SOCKET", "@" + nom);
    qputenv("WATCHDOG_USEC", "60000000");
    qputenv("WATCHDOG_PID",
            pour == "moi" ? QByteArray::number(QCoreApplication::applicationPid()) : pour);
    const auto rend = qScopeGuard([prise] {
        for (const char *variable : {"NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID"})
            qunsetenv(variable);
        close(prise);
    });
    const auto recus = [prise] {
        QByteArrayList messages;
        char tampon[4096];
        for (ssize_t n; (n = recv(prise, tampon, sizeof tampon, 0)) > 0;)
            messages << QByteArray(tampon, n);
        return messages;
    };
    VERIFIE(Monte({{"x\nWATCHDOG=1.bmp", {8, 6}}}));
    VERIFIE(Lance());
    const QByteArray etat =
        "STATUS=montre " + QByteArray(d->Pilote.NomFichier()).replace("\n", "\\x0a");
    QCOMPARE(recus(), QByteArrayList({"READY=1\n" + etat}));
    Tops(3);
    QCOMPARE(recus(), battement ? QByteArrayList({"WATCHDOG=1", etat}) : QByteArrayList({etat}));
    fenetres.reset();
    QCOMPARE(recus(), QByteArrayList({"STOPPING=1"}));
}

void TstPilote::dureeDemandee_data()
{
    QTest::addColumn<int>("duree");
    QTest::addColumn<int>("dansLaBoite");

    QTest::newRow("dans la boîte") << 5 << 5;
    QTest::newRow("sa borne") << 60 << 60;
    QTest::newRow("au-delà") << 61 << 60;
    // Le compte de 8 bits bouclerait à 256 : il ne décide plus.
    QTest::newRow("256 s") << 256 << 60;
    QTest::newRow("5 min") << 300 << 60;
}

// --duration : la boîte la montre quand elle y tient, et l'image reste ses secondes, même
// au-delà de la boîte ; la suivante aussi.
void TstPilote::dureeDemandee()
{
    QFETCH(int, duree);
    QFETCH(int, dansLaBoite);

    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}}, {.Duree = duree}));
    QCOMPARE(Champ("attente")->value(), dansLaBoite);
    QCOMPARE(Champ("vitesse")->value(), 1);
    VERIFIE(Choisit({{"a.bmp", 1}, {"b.bmp", 1}, {"a.bmp", 1}}));
    VERIFIE(Lance());
    for (int image = 2; image <= 3; ++image) {
        Tops(duree - 1);
        QCOMPARE(temoin.NbDevoilements, image - 1);
        Tops(1);
        QCOMPARE(temoin.NbDevoilements, image);
    }
    VERIFIE(VerifieAffiche("a.bmp"));
}

// Au-delà de la boîte, la durée demandée vaut jusqu'à ce que l'utilisateur change la boîte,
// même pendant le diaporama (la durée est relue à chaque top) ; revenir à 60 donne 60.
void TstPilote::dureeRendueALaBoite()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}}, {.Duree = 300}));
    VERIFIE(Choisit("a.bmp"));
    VERIFIE(Lance());
    Tops(60);
    QCOMPARE(temoin.NbDevoilements, 1);
    Champ("attente")->setValue(62); // ramenée à 60 : rien ne change
    Tops(100);
    QCOMPARE(temoin.NbDevoilements, 1);
    Champ("attente")->setValue(59);
    Champ("attente")->setValue(60);
    Tops(99);
    QCOMPARE(temoin.NbDevoilements, 1);
    d->Pilote.FixeSecondes(59);
    Tops(1);
    QCOMPARE(temoin.NbDevoilements, 2);
    Tops(60);
    QCOMPARE(temoin.NbDevoilements, 3);
}

// --speed : la boîte la montre, et le lancement la lit comme toujours.
void TstPilote::vitesseDemandee()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}}, {.Duree = 2, .Vitesse = 7}));
    QCOMPARE(Champ("vitesse")->value(), 7);
    QCOMPARE(Champ("attente")->value(), 2);
    VERIFIE(Choisit("a.bmp"));
    VERIFIE(Lance());
    QCOMPARE(int(l->Vitesse()), 7);
}

// --start : la première image sans que la boîte paraisse, jamais, ni à la fin : Échap
// finit le diaporama sans la ramener.
void TstPilote::demarreSansBoite()
{
    bac->Bitmap("a.bmp", {8, 6});
    tailles.insert("a.bmp", {8, 6});
    fenetres = std::make_unique<TFenetres>(bac->Racine(), TOptions{.Demarre = true});
    d = fenetres->Diaporama.get();
    l = fenetres->LibGr.get();
    temoin.Dialogue = d;
    temoin.LibGr = l;
    l->Enregistre(&temoin);
    TCaches montrees;
    d->installEventFilter(&montrees);
    montrees.Nombre = 0;
    QSignalSpy fini(&d->Pilote, &TPilote::Fini);
    VERIFIE(Choisit("a.bmp"));

    QVERIFY(d->Demarre());
    AttendsLeCalme();
    VERIFIE(VerifieAffiche("a.bmp"));
    QCOMPARE(Champ("attente")->value(), 3);
    Tops(3);
    QCOMPARE(temoin.NbDevoilements, 2);
    QTest::keyClick(l, Qt::Key_Escape);
    Tops(1);
    QCOMPARE(fini.size(), 1);
    QVERIFY(!d->Pilote.Echoue());
    QCOMPARE(d->Pilote.Etat(), TPilote::Repos);
    QVERIFY(!l->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(!d->isVisible());
    QCOMPARE(montrees.Nombre, 0);
    QVERIFY(messages.isEmpty());
}

// --start sur une image illisible : le rapport d'origine, puis la fin, en échec ; sans
// boîte à ramener.
void TstPilote::demarreSurImageIllisible()
{
    bac->Fichier("casse.bmp", QByteArrayLiteral("ceci n'est pas un bitmap"));
    fenetres = std::make_unique<TFenetres>(bac->Racine(), TOptions{.Demarre = true});
    d = fenetres->Diaporama.get();
    QSignalSpy fini(&d->Pilote, &TPilote::Fini);
    QVERIFY(d->Demarre());
    QTRY_COMPARE(fini.size(), 1);
    QVERIFY(d->Pilote.Echoue());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].first, Boite::Rapport);
    QCoreApplication::processEvents();
    QVERIFY(!d->isVisible());
}

// --start sans image : le message d'origine, et pas de diaporama.
void TstPilote::demarreListeVide()
{
    fenetres = std::make_unique<TFenetres>(bac->Racine(), TOptions{.Demarre = true});
    d = fenetres->Diaporama.get();
    QVERIFY(!d->Demarre());
    QCOMPARE(messages, (QList<QPair<Boite, QString>>{
                           {Boite::Erreur, QStringLiteral("Aucune image BMP n'a été trouvée !")}}));
    QCOMPARE(d->Pilote.Etat(), TPilote::Repos);
    QVERIFY(!d->isVisible());
}

void TstPilote::unTour_data()
{
    QTest::addColumn<int>("ordre");
    QTest::addColumn<bool>("melange");
    QTest::newRow("--once") << int(TOrdre::Tirage) << false;
    QTest::newRow("--once --shuffle") << int(TOrdre::Tirage) << true;
    QTest::newRow("--once --order name") << int(TOrdre::Nom) << false;
    QTest::newRow("--order name, puis --photos") << int(TOrdre::Nom) << true;
}

// --once : chaque image une fois, mélangées ou dans l'ordre fixe, la dernière ses secondes
// entières, puis la boîte ; un nouveau lancement refait un tour.
void TstPilote::unTour()
{
    QFETCH(int, ordre);
    QFETCH(bool, melange);
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}, {"c.bmp", {6, 10}}},
                  {.Melange = melange, .Ordre = TOrdre(ordre), .Duree = 2, .UnTour = true}));
    for (int i = 0; i < 6; ++i)
        temoin.Heures.append(QTime(9, 0).addMSecs(10 * i));
    Plateforme::FixeHeure(temoin.Heures.takeFirst());
    for (int tour = 1; tour <= 2; ++tour) {
        VERIFIE(Lance());
        Tops(2 * 3 - 1);
        QCOMPARE(temoin.Vues.size(), 3 * tour);
        QCOMPARE(d->Pilote.Etat(), TPilote::Affichage);
        Tops(1);
        VERIFIE(VerifieAuRepos());
        QCOMPARE(temoin.Vues.size(), 3 * tour);
        QByteArrayList vues;
        for (int i = 3 * (tour - 1); i < 3 * tour; ++i)
            vues << temoin.Vues[i].first;
        if (TOrdre(ordre) == TOrdre::Tirage)
            std::sort(vues.begin(), vues.end());
        QCOMPARE(vues, QByteArrayList({"a.bmp", "b.bmp", "c.bmp"}));
    }
    QVERIFY(messages.isEmpty());
}

// --once --keys : Droite sur la dernière du tour finit le diaporama ; Gauche puis Droite
// y revient sans rien tirer de plus.
void TstPilote::unTourDroite()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}},
                  {.Melange = true, .Touches = true, .UnTour = true}));
    VERIFIE(Lance());
    QTest::keyClick(l, Qt::Key_Right);
    AttendsLeCalme();
    QCOMPARE(temoin.Vues.size(), 2);
    QTest::keyClick(l, Qt::Key_Left);
    AttendsLeCalme();
    QTest::keyClick(l, Qt::Key_Right);
    AttendsLeCalme();
    QCOMPARE(temoin.Vues.size(), 4);
    QCOMPARE(temoin.Vues[3].first, temoin.Vues[1].first);
    QTest::keyClick(l, Qt::Key_Right);
    VERIFIE(VerifieAuRepos());
    QCOMPARE(temoin.Vues.size(), 4);
}

// --once en mode photo : une image illisible est passée, même la dernière du tour ; le
// tour finit après la dernière lisible, sans rien remontrer. Plusieurs heures : l'illisible
// tombe à chaque place du tour.
void TstPilote::unTourDerniereCassee()
{
    VERIFIE(Monte({{"a.bmp", {8, 6}}, {"b.bmp", {12, 4}}, {"casse.bmp", {}}},
                  {.TousFormats = true, .Melange = true, .Duree = 1, .UnTour = true}));
    for (int essai = 0; essai < 12; ++essai) {
        temoin.Vues.clear();
        Plateforme::FixeHeure(QTime(10, 0).addMSecs(10 * essai));
        VERIFIE(Lance());
        Tops(2);
        VERIFIE(VerifieAuRepos());
        QByteArrayList vues;
        for (const auto &vue : temoin.Vues)
            vues << vue.first;
        std::sort(vues.begin(), vues.end());
        QCOMPARE(vues, QByteArrayList({"a.bmp", "b.bmp"}));
    }
    QCOMPARE(avertissements.size(), 1);
    QVERIFY(messages.isEmpty());
}
