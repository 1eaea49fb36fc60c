// Le pilote du diaporama : lancement, tops de l'horloge, arrêt, erreurs de lecture.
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

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using Plateforme::Boite;

// Note, à chaque pas de dévoilement, l'état des fenêtres : pendant un effet la boîte
// est cachée et l'horloge arrêtée. Peut aussi demander l'arrêt en plein effet.
class TTemoin : public TJournal
{
public:
    TDiaporama *Dialogue = nullptr;
    TLibGr *LibGr = nullptr;
    bool ArreteEnCours = false;
    int EtatsFautifs = 0;

    void Devoilement(const TRect &r) override
    {
        TJournal::Devoilement(r);
        if (Dialogue->isVisible() || Dialogue->horloge->isActive() || !LibGr->isVisible())
            ++EtatsFautifs;
        if (ArreteEnCours)
            LibGr->Arret = true;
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
    void imageIllisible_data();
    void imageIllisible();
    void manqueDeMinuteries_data();
    void manqueDeMinuteries();
    void commandeAPropos();

private:
    void Monte(const QList<QPair<QByteArray, QSize>> &images, const TOptions &mode = {});
    int Indice(const QByteArray &nom) const;
    void Choisit(const QByteArray &nom, int effet = 1);
    void Tops(int n);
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
    fenetres.reset();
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
void TstPilote::Monte(const QList<QPair<QByteArray, QSize>> &images, const TOptions &mode)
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
    d->show();
    QCOMPARE(int(d->Catalogue.NbElements), int(images.size()));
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
void TstPilote::Choisit(const QByteArray &nom, int effet)
{
    const int voulu = Indice(nom);
    QVERIFY(voulu >= 0);
    for (int centiemes = 0; centiemes < 24 * 360000; ++centiemes) {
        const QTime heure = QTime(0, 0).addMSecs(centiemes * 10);
        Plateforme::FixeHeure(heure);
        Plateforme::Reamorce();
        if (Plateforme::Aleatoire(d->Catalogue.NbElements) == quint32(voulu) &&
            Plateforme::Aleatoire(26) == quint32(effet - 1))
            return;
    }
    QFAIL("aucune heure ne tire cette image");
}

void TstPilote::Tops(int n)
{
    for (int i = 0; i < n; ++i)
        d->horlogeTimer();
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
    QVERIFY(d->horloge->isActive());
    QCOMPARE(l->geometry(),
             QRect(QPoint((640 - taille.width()) / 2, (480 - taille.height()) / 2), taille));
    QVERIFY2(MontreLaPhoto(l->Visu->Image, Mire(taille.width(), taille.height())), nom);
    QCOMPARE(l->Visu->Image.size(), taille);
    QCOMPARE(temoin.EtatsFautifs, 0);
}

void TstPilote::VerifieAuRepos()
{
    QVERIFY(d->isVisible());
    QVERIFY(!l->isVisible());
    QVERIFY(!d->horloge->isActive());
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
    d->Pilote.Secondes = 9;

    d->iBbtLancerClick();
    VERIFIE(VerifieAffiche("a.bmp"));
    QCOMPARE(d->Pilote.Secondes, quint8(0));
    QCOMPARE(l->ProcPuissant, rapide);
    QCOMPARE(int(l->Vitesse), vitesse);
    QCOMPARE(d->Pilote.NomFichier, d->Catalogue.Premier->Nom);
    QCOMPARE(temoin.Lignes, QStringList({"prepare 316 237 8 6", "reveal 0 0 8 6", "refresh"}));
    QVERIFY(messages.isEmpty());

    // Case et vitesse ne sont lues qu'au lancement.
    d->findChild<QCheckBox *>(QStringLiteral("iChxProcPuissant"))->setChecked(!rapide);
    Champ("vitesse")->setValue(vitesse == 20 ? 2 : 20);
    Tops(1);
    QCOMPARE(temoin.NbDevoilements, 2);
    QCOMPARE(l->ProcPuissant, rapide);
    QCOMPARE(int(l->Vitesse), vitesse);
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
    VERIFIE(Choisit("a.bmp"));
    d->iBbtLancerClick();
    VERIFIE(VerifieAffiche("a.bmp"));

    // La photo reste tant que le compte n'a pas atteint la durée.
    VERIFIE(Choisit("b.bmp"));
    for (int i = 1; i < attente; ++i) {
        Tops(1);
        QCOMPARE(int(d->Pilote.Secondes), i);
    }
    QCOMPARE(temoin.Lignes.count(QStringLiteral("prepare 316 237 8 6")), 1);
    VERIFIE(VerifieAffiche("a.bmp"));

    Tops(1);
    QCOMPARE(d->Pilote.Secondes, quint8(0));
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
    d->iBbtLancerClick();
    Tops(2);
    QCOMPARE(temoin.NbDevoilements, 1);

    Champ("attente")->setValue(3);
    Tops(1);
    QCOMPARE(temoin.NbDevoilements, 2);
    QCOMPARE(d->Pilote.Secondes, quint8(0));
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
    d->iBbtLancerClick();
    QCOMPARE(int(l->Vitesse), vitesseLue);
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
    d->iBbtLancerClick();
    d->Pilote.Secondes = 255;
    Tops(1);
    QCOMPARE(d->Pilote.Secondes, quint8(0));
    QCOMPARE(temoin.NbDevoilements, 1);
    VERIFIE(VerifieAffiche("a.bmp"));
}

void TstPilote::arret_data()
{
    QTest::addColumn<int>("moyen");

    QTest::newRow("champ Arret") << 0;
    QTest::newRow("Échap") << 1;
    QTest::newRow("clic relâché") << 2;
    QTest::newRow("fermeture par le gestionnaire") << 3;
}

void TstPilote::arret()
{
    QFETCH(int, moyen);

    VERIFIE(Monte({{"a.bmp", {8, 6}}}));
    VERIFIE(Choisit("a.bmp"));
    d->iBbtLancerClick();
    Tops(1);
    if (moyen == 0)
        l->Arret = true;
    else if (moyen == 1)
        QTest::keyClick(l, Qt::Key_Escape);
    else if (moyen == 2)
        QTest::mouseClick(l->Visu, Qt::LeftButton, {}, QPoint(2, 2));
    else
        QVERIFY(!l->close());
    QVERIFY(l->Arret);
    QVERIFY(l->isVisible());
    QCOMPARE(temoin.NbDevoilements, 1);

    Tops(1);
    VERIFIE(VerifieAuRepos());

    // Un nouveau lancement repart de zéro, la demande d'arrêt effacée.
    d->iBbtLancerClick();
    QVERIFY(!l->Arret);
    QCOMPARE(d->Pilote.Secondes, quint8(0));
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
    d->iBbtLancerClick();
    VERIFIE(VerifieAffiche("a.bmp"));
    QVERIFY(l->Arret);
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
    d->iBbtLancerClick();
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
    d->iBbtLancerClick();
    QVERIFY(messages.isEmpty());
    QCOMPARE(l->geometry(), QRect(0, 60, 640, 360));
    const QImage attendue =
        Mire(1280, 720).scaled(640, 360, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    COMPARE_PIXELS(l->Visu->Image, attendue.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(temoin.EtatsFautifs, 0);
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
    if (auTop) {
        VERIFIE(Choisit("bon.bmp"));
        d->iBbtLancerClick();
        VERIFIE(VerifieAffiche("bon.bmp"));
    }
    VERIFIE(Choisit("casse.bmp"));
    const QByteArray chemin = d->Catalogue.Premier->Nom.endsWith("casse.bmp")
                                  ? d->Catalogue.Premier->Nom
                                  : d->Catalogue.Dernier->Nom;
    if (auTop)
        Tops(1);
    else
        d->iBbtLancerClick();

    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.front().first, Boite::Rapport);
    QCOMPARE(messages.front().second,
             QStringLiteral("Impossible de lire l'image ") + QFile::decodeName(chemin) + '.');
    VERIFIE(VerifieAuRepos());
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
    d->iBbtLancerClick();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.front().first, Boite::Rapport);
    QCOMPARE(messages.front().second, QStringLiteral("Pas assez de timers disponibles."));
    VERIFIE(VerifieAuRepos());
    QVERIFY(!l->iTmProcPuissant->isActive());
    QVERIFY(!l->Photo);
    // L'effet 2 s'est arrêté à son premier point de rythme, après une ligne sur six.
    QCOMPARE(temoin.NbDevoilements, 1);
    QCOMPARE(temoin.NbRythmes, 0);

    Plateforme::ManqueDeMinuteries(false);
    VERIFIE(Choisit("a.bmp"));
    d->iBbtLancerClick();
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

QTEST_MAIN(TstPilote)
#include "tst_pilote.moc"
