#include "display/legende.h"
#include "display/window.h"
#include "echantillons/journal.h"
#include "echantillons/mire.h"
#include "images/lecture.h"
#include "outils/bacasable.h"
#include "outils/images.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"
#include "platform/hasard.h"
#include "platform/minuteries.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

namespace {

const QSize Ecran(640, 480);

QImage Uni(QSize taille, const QColor &couleur)
{
    QImage image(taille, QImage::Format_RGB32);
    image.fill(couleur);
    return image;
}

QImage Fond(const TLibGr &libgr, QSize taille)
{
    return Uni(taille, libgr.palette().color(QPalette::Base));
}

// Note le rectangle de chaque peinture d'un contrôle.
class TPeintures : public QObject
{
public:
    explicit TPeintures(QWidget *cible) { cible->installEventFilter(this); }
    QList<QRect> Rects;

protected:
    bool eventFilter(QObject *, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::Paint)
            Rects << static_cast<QPaintEvent *>(evenement)->rect();
        return false;
    }
};

// À chaque point de rythme, avant sa peinture : ce que montre la fenêtre et l'image
// d'affichage.
class TVues : public TEnregistreur
{
public:
    explicit TVues(TLibGr &libgr) : libgr(libgr) {}
    void Rythme() override
    {
        Ecran << libgr.screen()->grabWindow(libgr.winId()).toImage();
        Image << libgr.Visu()->Image.copy();
    }
    QList<QImage> Ecran, Image;

private:
    TLibGr &libgr;
};

// Refait chaque pas de dévoilement de la façon la plus simple, pixel à pixel, sur une image
// à lui, et compare à la sienne ce que la fenêtre montrerait : les copies de la fenêtre
// peuvent s'y prendre autrement, pas montrer autre chose. Un point de rythme sur tant (les
// copies en attente s'y rassemblent entre deux), il regarde l'image à jour, ou fait peindre
// la fenêtre et en regarde l'écran ; à chaque rafraîchissement, l'image d'affichage.
class TEcransDeReference : public TEnregistreur
{
public:
    TEcransDeReference(TLibGr &libgr, int tousLes, bool peinture)
        : libgr(libgr), tousLes(tousLes), peinture(peinture)
    {
    }
    void Preparation(const QRect &) override
    {
        reference = libgr.Visu()->Image.copy();
        Debut = reference;
    }
    void Devoilement(const TRect &r) override
    {
        const QImage &photo = *libgr.Photo();
        for (int y = qMax(r.Haut, 0); y < r.Bas; ++y)
            for (int x = qMax(r.Gauche, 0); x < r.Droite; ++x)
                if (reference.rect().contains(x, y) && photo.rect().contains(x, y))
                    reference.setPixel(x, y, photo.pixel(x, y));
    }
    // Chaque canal : k parts de la photo sur n, le reste de l'image du début, arrondi en bas.
    void Fondu(const TRect &r, int k, int n, qint64) override
    {
        const QImage &photo = *libgr.Photo();
        const auto mele = [k, n](int a, int b) { return (a * (n - k) + b * k) / n; };
        for (int y = qMax(r.Haut, 0); y < r.Bas; ++y)
            for (int x = qMax(r.Gauche, 0); x < r.Droite; ++x) {
                if (!reference.rect().contains(x, y) || !photo.rect().contains(x, y))
                    continue;
                const QColor a = Debut.pixelColor(x, y), b = photo.pixelColor(x, y);
                reference.setPixelColor(x, y,
                                        QColor(mele(a.red(), b.red()), mele(a.green(), b.green()),
                                               mele(a.blue(), b.blue())));
            }
        ++Fondus;
    }
    void Rythme() override
    {
        if (++rythmes % tousLes != 0)
            return;
        if (!peinture) {
            Compare(libgr.ImageAJour(), QStringLiteral("point de rythme"));
            return;
        }
        libgr.Visu()->repaint();
        Compare(libgr.screen()->grabWindow(libgr.winId()).toImage(),
                QStringLiteral("peinture au point de rythme"));
    }
    void Rafraichissement() override
    {
        Compare(libgr.Visu()->Image, QStringLiteral("rafraîchissement"));
    }

    int Comparaisons = 0;
    int Fondus = 0;
    QString Ecart; // le premier, vide s'il n'y en a eu aucun
    QImage Debut;  // l'image d'affichage préparée

private:
    void Compare(const QImage &vue, const QString &quand)
    {
        ++Comparaisons;
        if (!Ecart.isEmpty())
            return;
        if (const auto point = PremierEcart(vue, reference))
            Ecart = QStringLiteral("%1 n° %2 : ").arg(quand).arg(rythmes) +
                    QString::fromUtf8(DecritEcart(vue, reference, *point));
    }

    TLibGr &libgr;
    const int tousLes;
    const bool peinture;
    int rythmes = 0;
    QImage reference;
};

// Le fondu sur l'horloge arrêtée : l'instant de chaque pas et de chaque point de rythme,
// depuis le début de l'effet. Chaque mélange y coûte tant (l'horloge avance d'autant, comme
// sur une machine lente) ; au pas dit, Échap.
class THorlogeDuFondu : public TEnregistreur
{
public:
    struct TPas
    {
        int K, N;
        qint64 Instant; // celui de l'image que le pas prépare
        qint64 Horloge; // l'horloge quand le pas commence
    };

    THorlogeDuFondu(TLibGr &libgr, qint64 cout, int echapAuPas)
        : libgr(libgr), cout(cout), echapAuPas(echapAuPas)
    {
    }
    void Preparation(const QRect &) override { debut = Plateforme::Instant(); }
    void Fondu(const TRect &, int k, int n, qint64 instant) override
    {
        Pas.push_back({k, n, instant, Plateforme::Instant() - debut});
        Plateforme::FixeInstant(Plateforme::Instant() + cout);
        if (int(Pas.size()) == echapAuPas)
            libgr.FormKeyPress(QChar(27));
    }
    void Rythme() override { Rythmes.push_back(Plateforme::Instant() - debut); }

    std::vector<TPas> Pas;
    std::vector<qint64> Rythmes;

private:
    TLibGr &libgr;
    const qint64 cout;
    const int echapAuPas;
    qint64 debut = 0;
};

// La première image de l'écran, à 60 par seconde, qui paraît après cet instant.
qint64 ImageApres(qint64 instant)
{
    for (qint64 k = 1;; ++k)
        if (const qint64 t = std::llround(double(k) * 1e9 / 60); t > instant)
            return t;
}

} // namespace

class TstLibGr : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void geometrie_data();
    void geometrie();
    void prepareEfface();
    void devoilementHorsImage_data();
    void devoilementHorsImage();
    void seuleLaRegionChangeeEstPeinte();
    void ecranMontreLaPhoto_data();
    void ecranMontreLaPhoto();
    void pointDeRythmePeint_data();
    void pointDeRythmePeint();
    void numerosHorsTable_data();
    void numerosHorsTable();
    void temporiseSansMachineRapide();
    void temporiseMachineRapide();
    void touches_data();
    void touches();
    void boutons_data();
    void boutons();
    void ecranApresChaqueRafraichissement_data();
    void ecranApresChaqueRafraichissement();
    void pointeurCache();
    void legende_data();
    void legende();
    void texteLegende_data();
    void texteLegende();
    void emojiDansLaLegende_data();
    void emojiDansLaLegende();
    void fondu_data();
    void fondu();
    void fonduALHorloge_data();
    void fonduALHorloge();
    void melangeEnBandes_data();
    void melangeEnBandes();
    void attendsJusqua();
    void tirageDesEffets();
    void chargeFichierAbsent();
    void chargeBitmap();
    void chargePhotoTransparente();
};

// L'horloge arrêtée : un fondu s'y joue sans attendre, ses pas à des instants connus.
void TstLibGr::init()
{
    Plateforme::FixeTailleEcran(Ecran);
    Plateforme::FixeInstant(0);
}

void TstLibGr::cleanup()
{
    Plateforme::FixeTailleEcran(std::nullopt);
    Plateforme::FixeInstant(std::nullopt);
    QThreadPool::globalInstance()->waitForDone();
}

void TstLibGr::geometrie_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QRect>("fenetre");

    QTest::newRow("plus petite") << QSize(101, 50) << QRect(269, 215, 101, 50);
    QTest::newRow("reste impair coupé") << QSize(100, 51) << QRect(270, 214, 100, 51);
    QTest::newRow("aussi large") << QSize(640, 50) << QRect(0, 215, 640, 50);
    QTest::newRow("aussi grande") << QSize(640, 480) << QRect(0, 0, 640, 480);
    QTest::newRow("plus large") << QSize(800, 100) << QRect(0, 190, 640, 100);
    QTest::newRow("plus haute") << QSize(101, 600) << QRect(269, 0, 101, 480);
    QTest::newRow("plus grande") << QSize(1000, 700) << QRect(0, 0, 640, 480);
}

// La fenêtre est centrée à la taille de la photo, coupée à l'écran ; l'image d'affichage
// en montre le coin haut gauche.
void TstLibGr::geometrie()
{
    QFETCH(QSize, photo);
    QFETCH(QRect, fenetre);
    const QImage mire = Mire(photo.width(), photo.height());
    TLibGr libgr;
    libgr.Charge(mire);
    libgr.JoueEffet(1);
    QCOMPARE(libgr.geometry(), fenetre);
    QCOMPARE(libgr.Visu()->geometry(), QRect(QPoint(0, 0), fenetre.size()));
    COMPARE_PIXELS(libgr.Visu()->Image, mire.copy(QRect(QPoint(0, 0), fenetre.size())));
}

// Une image déjà montrée, une demande d'arrêt, une fenêtre cachée : Prepare remet tout à
// neuf.
void TstLibGr::prepareEfface()
{
    TLibGr libgr;
    libgr.Charge(Mire(30, 20));
    libgr.JoueEffet(1);
    libgr.hide();
    libgr.FormKeyPress(QChar(27));
    libgr.Charge(Mire(30, 20));
    libgr.Prepare();
    QVERIFY(libgr.isVisible());
    QVERIFY(!libgr.Arret());
    COMPARE_PIXELS(libgr.Visu()->Image, Fond(libgr, QSize(30, 20)));
}

void TstLibGr::devoilementHorsImage_data()
{
    QTest::addColumn<int>("effet");
    QTest::addColumn<QSize>("photo");

    // Lignes -1 et H, colonnes -1 et W, lignes de la photo sous l'écran.
    QTest::newRow("16, H impair") << 16 << QSize(6, 5);
    QTest::newRow("19, W impair") << 19 << QSize(5, 6);
    QTest::newRow("22, photo plus haute que l'écran") << 22 << QSize(7, 490);
}

// Un pas qui sort de l'image d'affichage n'y dessine que sa part intérieure.
void TstLibGr::devoilementHorsImage()
{
    QFETCH(int, effet);
    QFETCH(QSize, photo);
    const QImage mire = Mire(photo.width(), photo.height());
    TLibGr libgr;
    TJournal journal;
    libgr.Enregistre(&journal);
    libgr.Charge(mire);
    libgr.Regle({false, 3});
    libgr.JoueEffet(effet);

    const QSize taille = photo.boundedTo(Ecran);
    QCOMPARE(libgr.Visu()->Image.size(), taille);
    COMPARE_PIXELS(libgr.Visu()->Image, mire.copy(QRect(QPoint(0, 0), taille)));
    // Sans pas qui déborde, l'essai ne prouverait rien.
    const auto deborde = [&taille](const QString &ligne) {
        const QStringList m = ligne.split(u' ');
        return m[0] == u"reveal" &&
               (m[1].toInt() < 0 || m[2].toInt() < 0 || m[3].toInt() > taille.width() ||
                m[4].toInt() > taille.height());
    };
    QVERIFY(std::any_of(journal.Lignes.cbegin(), journal.Lignes.cend(), deborde));
}

// Après la peinture de la fenêtre préparée, un pas d'une ligne ne repeint que cette ligne.
void TstLibGr::seuleLaRegionChangeeEstPeinte()
{
    TVisu visu;
    TPeintures peintures(&visu);
    visu.resize(40, 30);
    visu.Image = Uni(QSize(40, 30), Qt::white);
    visu.Marque(visu.rect());
    visu.show();
    QTRY_VERIFY_WITH_TIMEOUT(!peintures.Rects.isEmpty(), 5000);
    peintures.Rects.clear();

    visu.Marque(QRect(0, 7, 40, 1));
    visu.Rafraichit();
    QCOMPARE(peintures.Rects, QList<QRect>{QRect(0, 7, 40, 1)});
    visu.Rafraichit(); // rien de neuf : rien à peindre
    QCOMPARE(peintures.Rects.size(), 1);
}

void TstLibGr::ecranMontreLaPhoto_data()
{
    QTest::addColumn<int>("effet");
    QTest::addColumn<bool>("procPuissant");

    QTest::newRow("1") << 1 << false;
    QTest::newRow("2") << 2 << false;
    QTest::newRow("2, machine rapide") << 2 << true;
    QTest::newRow("22") << 22 << false;
}

// Ce que montre la fenêtre (sa mémoire d'écran, pas l'image d'affichage) à la fin de
// l'effet : aucune peinture remise à plus tard n'est perdue.
void TstLibGr::ecranMontreLaPhoto()
{
    QFETCH(int, effet);
    QFETCH(bool, procPuissant);
    const QImage mire = Mire(40, 30);
    TLibGr libgr;
    libgr.Charge(mire);
    libgr.Regle({procPuissant, 1});
    libgr.JoueEffet(effet);
    COMPARE_PIXELS(libgr.screen()->grabWindow(libgr.winId()).toImage(), mire);
}

void TstLibGr::pointDeRythmePeint_data()
{
    QTest::addColumn<int>("effet");
    QTest::newRow("2") << 2;
    QTest::newRow("20") << 20;
}

// Machine rapide : chaque point de rythme peint tout ce qui a changé avant lui.
void TstLibGr::pointDeRythmePeint()
{
    QFETCH(int, effet);
    const QImage mire = Mire(40, 30);
    TLibGr libgr;
    TVues vues(libgr);
    libgr.Enregistre(&vues);
    libgr.Charge(mire);
    libgr.Regle({true, 2});
    libgr.JoueEffet(effet);
    QVERIFY(vues.Ecran.size() > 2);
    COMPARE_PIXELS(vues.Ecran.first(), Fond(libgr, mire.size()));
    for (qsizetype k = 1; k < vues.Ecran.size(); ++k)
        COMPARE_PIXELS(vues.Ecran[k], vues.Image[k - 1]);
}

void TstLibGr::numerosHorsTable_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("montree");

    QTest::newRow("0") << 0 << false;
    QTest::addRow("%d", NombreEffets + 1) << NombreEffets + 1 << false;
    QTest::newRow("256") << 256 << false;
    QTest::newRow("257") << 257 << true;
}

// Seuls les 8 bits bas du numéro comptent ; hors de la table, la fenêtre reste vide.
void TstLibGr::numerosHorsTable()
{
    QFETCH(int, n);
    QFETCH(bool, montree);
    const QImage mire = Mire(101, 50);
    TLibGr libgr;
    TJournal journal;
    libgr.Enregistre(&journal);
    libgr.Charge(mire);
    libgr.Regle({false, 1});
    libgr.JoueEffet(n);

    QStringList attendu{QStringLiteral("prepare 269 215 101 50"), QStringLiteral("refresh")};
    if (montree)
        attendu.insert(1, QStringLiteral("reveal 0 0 101 50"));
    QCOMPARE(journal.Lignes, attendu);
    COMPARE_PIXELS(libgr.Visu()->Image, montree ? mire : Fond(libgr, mire.size()));
    QVERIFY(!libgr.Photo());
}

// Sans machine rapide, l'attente rend la main tout de suite : ni minuterie, ni
// événements, ni TopHorloge.
void TstLibGr::temporiseSansMachineRapide()
{
    TLibGr libgr;
    libgr.Charge(Mire(10, 10));
    libgr.Prepare();
    libgr.iTmProcPuissantTimer();
    QCoreApplication::postEvent(&libgr, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                      Qt::NoModifier, QStringLiteral("\x1b")));
    libgr.Temporise();
    QVERIFY(libgr.TopHorloge());
    QVERIFY(!libgr.iTmProcPuissant()->isActive());
    QVERIFY(!libgr.Arret());
    QCoreApplication::sendPostedEvents(&libgr);
    QVERIFY(libgr.Arret());
}

// L'attente finit sur un top de la minuterie et traite les événements en attente ; la
// demande d'arrêt qui y arrive tient jusqu'au Prepare suivant.
void TstLibGr::temporiseMachineRapide()
{
    TLibGr libgr;
    libgr.Charge(Mire(10, 10));
    libgr.Prepare();
    libgr.Regle({true, 1});
    int tops = 0;
    connect(libgr.iTmProcPuissant(), &QTimer::timeout, this, [&tops] { ++tops; });
    bool bloquee = false;
    QTimer::singleShot(10000, &libgr, [&] { // garde-fou : jamais d'attente sans fin
        bloquee = true;
        libgr.iTmProcPuissantTimer();
    });
    QCoreApplication::postEvent(&libgr, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                      Qt::NoModifier, QStringLiteral("\x1b")));
    libgr.iTmProcPuissantTimer(); // un top d'avant ne compte pas : il faut attendre le suivant
    libgr.Temporise();
    QVERIFY(!bloquee);
    QCOMPARE(tops, 1);
    QVERIFY(libgr.TopHorloge());
    QVERIFY(!libgr.iTmProcPuissant()->isActive());
    QVERIFY(libgr.Arret());

    libgr.Temporise();
    QCoreApplication::processEvents();
    QVERIFY(!bloquee);
    QVERIFY(libgr.Arret());
    libgr.Prepare();
    QVERIFY(!libgr.Arret());
}

void TstLibGr::touches_data()
{
    QTest::addColumn<Qt::Key>("touche");
    QTest::addColumn<bool>("arret");

    QTest::newRow("Échap") << Qt::Key_Escape << true;
    QTest::newRow("a") << Qt::Key_A << false;
    QTest::newRow("Entrée") << Qt::Key_Return << false;
    QTest::newRow("Entrée du pavé") << Qt::Key_Enter << false;
    QTest::newRow("Espace") << Qt::Key_Space << false;
    QTest::newRow("F1") << Qt::Key_F1 << false;
}

void TstLibGr::touches()
{
    QFETCH(Qt::Key, touche);
    QFETCH(bool, arret);
    TLibGr libgr;
    libgr.Charge(Mire(20, 20));
    libgr.JoueEffet(1);
    QTest::keyClick(&libgr, touche);
    QCOMPARE(libgr.Arret(), arret);
    QTest::keyClick(&libgr, Qt::Key_A); // une autre touche n'efface rien
    QCOMPARE(libgr.Arret(), arret);
}

void TstLibGr::boutons_data()
{
    QTest::addColumn<Qt::MouseButton>("bouton");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("gauche") << Qt::LeftButton << QPoint(10, 10);
    QTest::newRow("droit") << Qt::RightButton << QPoint(0, 0);
    QTest::newRow("milieu") << Qt::MiddleButton << QPoint(19, 19);
}

// Tout bouton relâché n'importe où sur l'image demande l'arrêt ; seul Prepare l'efface.
void TstLibGr::boutons()
{
    QFETCH(Qt::MouseButton, bouton);
    QFETCH(QPoint, position);
    TLibGr libgr;
    libgr.Charge(Mire(20, 20));
    libgr.JoueEffet(1);
    QVERIFY(!libgr.Arret());
    QTest::mouseClick(libgr.Visu(), bouton, Qt::NoModifier, position);
    QVERIFY(libgr.Arret());
    libgr.Charge(Mire(20, 20));
    libgr.Prepare();
    QVERIFY(!libgr.Arret());
    QTest::mouseRelease(libgr.Visu(), bouton, Qt::ShiftModifier, position);
    QVERIFY(libgr.Arret());
}

void TstLibGr::ecranApresChaqueRafraichissement_data()
{
    QTest::addColumn<int>("effet");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<int>("vitesse");
    QTest::addColumn<int>("tousLes"); // un point de rythme regardé sur tant
    QTest::addColumn<bool>("peinture");
    for (int effet = 1; effet <= NombreEffets; ++effet) {
        for (int vitesse : {1, 3, 10}) {
            QTest::addRow("%d, 23 × 17, vitesse %d", effet, vitesse)
                << effet << QSize(23, 17) << vitesse << 1 << false;
            QTest::addRow("%d, 6 × 5, vitesse %d", effet, vitesse)
                << effet << QSize(6, 5) << vitesse << 1 << false;
        }
        QTest::addRow("%d, un point sur sept", effet) << effet << QSize(23, 17) << 1 << 7 << false;
        QTest::addRow("%d, peinte un point sur cinq", effet)
            << effet << QSize(23, 17) << 1 << 5 << true;
        QTest::addRow("%d, plus haute que l'écran", effet)
            << effet << QSize(13, 500) << 2 << 3 << false;
        QTest::addRow("%d, plus large que l'écran", effet)
            << effet << QSize(700, 9) << 2 << 3 << false;
    }
}

// À chaque rafraîchissement, et chaque fois qu'elle est montrée, l'image d'affichage est
// celle que donnent les pas de dévoilement de l'effet, faits un à un.
void TstLibGr::ecranApresChaqueRafraichissement()
{
    QFETCH(int, effet);
    QFETCH(QSize, photo);
    QFETCH(int, vitesse);
    QFETCH(int, tousLes);
    QFETCH(bool, peinture);
    Plateforme::FixeHeure(QTime(10, 11, 12, 130));
    const QImage mire = Mire(photo.width(), photo.height());
    TLibGr libgr;
    TEcransDeReference ecrans(libgr, tousLes, peinture);
    libgr.Enregistre(&ecrans);
    libgr.Charge(mire);
    libgr.Regle({false, static_cast<quint8>(vitesse)});
    libgr.JoueEffet(effet);
    Plateforme::FixeHeure(std::nullopt);
    QVERIFY2(ecrans.Ecart.isEmpty(), qPrintable(ecrans.Ecart));
    QVERIFY(ecrans.Comparaisons > 0);
    COMPARE_PIXELS(libgr.Visu()->Image, mire.copy(libgr.Visu()->Image.rect()));
}

// En plein écran, le pointeur se cache après une seconde sans bouger et revient dès qu'il
// bouge ; dans la fenêtre d'origine, il reste ; le diaporama fini, il revient.
void TstLibGr::pointeurCache()
{
    TLibGr plein({.PleinEcran = true}), fenetre;
    for (TLibGr *libgr : {&plein, &fenetre}) {
        libgr->Charge(Mire(40, 30));
        libgr->JoueEffet(1);
    }
    QVERIFY(plein.cursor().shape() != Qt::BlankCursor);
    QTRY_COMPARE_WITH_TIMEOUT(plein.cursor().shape(), Qt::BlankCursor, 5000);
    QVERIFY(fenetre.cursor().shape() != Qt::BlankCursor);
    // Bouger sur l'image ou dans la marge noire le montre ; il se cache de nouveau ensuite.
    for (QWidget *sous : {static_cast<QWidget *>(plein.Visu()), static_cast<QWidget *>(&plein)}) {
        QTest::mouseMove(sous, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(plein.cursor().shape() != Qt::BlankCursor, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(plein.cursor().shape(), Qt::BlankCursor, 5000);
    }
    // Une image suivante ne le montre pas.
    plein.Charge(Mire(20, 10));
    plein.JoueEffet(2);
    QCOMPARE(plein.cursor().shape(), Qt::BlankCursor);
    plein.hide();
    QVERIFY(plein.cursor().shape() != Qt::BlankCursor);
}

void TstLibGr::legende_data()
{
    QTest::addColumn<bool>("pleinEcran");
    QTest::addColumn<int>("effet");
    QTest::newRow("fenêtre, effet 1") << false << 1;
    QTest::newRow("fenêtre, effet 16") << false << 16;
    QTest::newRow("plein écran, effet 23") << true << 23;
    QTest::newRow("fenêtre, fondu") << false << 27;
}

// La légende se pose par-dessus l'image, dans le coin bas gauche de la fenêtre (en plein
// écran, de l'écran) : ce qu'on voit n'y change que sous elle ; l'image d'affichage et la
// trace de l'effet sont celles d'une fenêtre sans légende.
void TstLibGr::legende()
{
    QFETCH(bool, pleinEcran);
    QFETCH(int, effet);
    const QImage mire = Mire(300, 120);
    TLibGr avec({.PleinEcran = pleinEcran, .Legende = true}), sans({.PleinEcran = pleinEcran});
    TJournal traces[2];
    int i = 0;
    for (TLibGr *libgr : {&avec, &sans}) {
        Plateforme::FixeHeure(QTime(9, 0));
        libgr->Enregistre(&traces[i++]);
        libgr->Regle({false, 3});
        libgr->Nomme("/un/dossier/vacances.bmp");
        libgr->Charge(mire);
        libgr->JoueEffet(effet);
    }
    Plateforme::FixeHeure(std::nullopt);
    QCOMPARE(traces[0].Lignes, traces[1].Lignes);
    COMPARE_PIXELS(avec.Visu()->Image, sans.Visu()->Image);
    COMPARE_PIXELS(avec.Visu()->Image, mire);
    QVERIFY(!sans.Legende());
    const QRect coin = avec.Legende()->geometry();
    QVERIFY(avec.Legende()->isVisible());
    QVERIFY(avec.rect().contains(coin));
    // Un quarantième de l'écran pour la police : plus haute que 12 pixels à 480 lignes.
    QVERIFY(coin.height() >= 12);
    const QSize cadre = pleinEcran ? Ecran : mire.size();
    QVERIFY(coin.left() < coin.height() && cadre.height() - 1 - coin.bottom() < coin.height());
    // En plein écran, le coin de l'écran, dans la marge noire, loin de l'image.
    QCOMPARE(avec.Visu()->geometry().intersects(coin), !pleinEcran);
    const QImage vueAvec = avec.grab().toImage(), vueSans = sans.grab().toImage();
    QCOMPARE(vueAvec.size(), vueSans.size());
    int changes = 0;
    for (int y = 0; y < vueAvec.height(); ++y)
        for (int x = 0; x < vueAvec.width(); ++x) {
            const bool egaux = vueAvec.pixel(x, y) == vueSans.pixel(x, y);
            if (!coin.contains(x, y) && !egaux)
                QFAIL(qPrintable(
                    QStringLiteral("hors de la légende, (%1, %2) change").arg(x).arg(y)));
            changes += egaux ? 0 : 1;
        }
    // Au moins le texte, blanc ; sur la photo, tout le bandeau.
    QVERIFY2(changes > coin.width() * coin.height() / (pleinEcran ? 20 : 2),
             qPrintable(QString::number(changes)));
}

void TstLibGr::texteLegende_data()
{
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QDateTime>("date"); // invalide : sans date
    QTest::addColumn<QString>("texte");
    QTest::newRow("accents") << QByteArray("/a/b/photo d'été.jpg") << QDateTime()
                             << QStringLiteral("photo d'été.jpg");
    QTest::newRow("sans dossier") << QByteArray("seule.bmp") << QDateTime()
                                  << QStringLiteral("seule.bmp");
    QTest::newRow("commandes") << QByteArray("/a/mal\x1b[31m\nnommée.bmp") << QDateTime()
                               << QStringLiteral("mal?[31m?nommée.bmp");
    QTest::newRow("balises") << QByteArray("/a/<b>gras<i>.png") << QDateTime()
                             << QStringLiteral("<b>gras<i>.png");
    QTest::newRow("datée, à l'heure locale")
        << QByteArray("/a/datee.jpg") << QDateTime(QDate(2024, 7, 14), QTime(18, 42, 5))
        << QStringLiteral("datee.jpg  ·  14/07/2024 18:42");
    // L'heure écrite d'une prise de vue : telle quelle, quel que soit le fuseau de la machine.
    QTest::newRow("datée, l'heure du lieu de la prise")
        << QByteArray("/a/tokyo.jpg") << QDateTime(QDate(2023, 1, 1), QTime(5, 0), Qt::UTC)
        << QStringLiteral("tokyo.jpg  ·  01/01/2023 05:00");
    // Hors du plan de base, un caractère entier à la fois : imprimable, tel quel ; sinon un
    // seul « ? ».
    QTest::newRow("emoji") << QByteArray("/a/\xf0\x9f\x98\x80 plage \xf0\x9f\x93\xb7.jpg")
                           << QDateTime() << QStringLiteral("\U0001F600 plage \U0001F4F7.jpg");
    QTest::newRow("emoji composé")
        << QByteArray("/a/\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9.png") << QDateTime()
        << QStringLiteral("\U0001F468\u200d\U0001F469.png");
    QTest::newRow("étiquette, usage privé")
        << QByteArray("/a/x\xf3\xa0\x80\x81y\xf3\xb0\x80\x80.png") << QDateTime()
        << QStringLiteral("x?y?.png");
}

// Le nom sans dossier, ce qui ne s'imprime pas en « ? » ; daté, la date telle qu'elle est.
void TstLibGr::texteLegende()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QDateTime, date);
    QTEST(date.isValid() ? TexteLegende(chemin, date) : TexteLegende(chemin), "texte");
}

void TstLibGr::emojiDansLaLegende_data()
{
    QTest::addColumn<QByteArray>("emoji");
    QTest::newRow("U+1F600, dans DejaVu Sans") << QByteArray("\xf0\x9f\x98\x80");
    // Sans police d'emoji, une boîte ; jamais deux « ? ».
    QTest::newRow("U+1F4F7, dans les polices d'emoji") << QByteArray("\xf0\x9f\x93\xb7");
}

// Un emoji du nom est dessiné dans la légende, d'un seul glyphe : pas comme « ?? », et pas
// comme rien.
void TstLibGr::emojiDansLaLegende()
{
    QFETCH(QByteArray, emoji);
    QWidget fenetre;
    fenetre.resize(800, 200);
    const auto dessin = [&fenetre](const QByteArray &nom) {
        TLegende legende(&fenetre);
        legende.Montre(TexteLegende("/photos/" + nom), fenetre.rect(), 1080);
        return legende.grab().toImage();
    };
    const QImage avec = dessin("a" + emoji + "b.jpg");
    QVERIFY(avec != dessin("a??b.jpg"));
    QVERIFY(avec != dessin("a?b.jpg"));
    QVERIFY(avec.width() > dessin("ab.jpg").width());
}

void TstLibGr::fondu_data()
{
    QTest::addColumn<QSize>("avant"); // l'image montrée avant le fondu, vide : aucune
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<bool>("cachee"); // la fenêtre cachée entre les deux
    QTest::addColumn<bool>("pleinEcran");
    QTest::addColumn<QPoint>("decalage"); // où tombe l'image d'avant dans la nouvelle

    QTest::newRow("même taille") << QSize(40, 30) << QSize(40, 30) << false << false << QPoint();
    QTest::newRow("plus petite") << QSize(40, 30) << QSize(20, 10) << false << false
                                 << QPoint(-10, -10);
    QTest::newRow("plus grande") << QSize(20, 10) << QSize(40, 30) << false << false
                                 << QPoint(10, 10);
    QTest::newRow("plus grande, plein écran")
        << QSize(20, 10) << QSize(40, 30) << false << true << QPoint(10, 10);
    QTest::newRow("fenêtre cachée") << QSize(40, 30) << QSize(40, 30) << true << false << QPoint();
    QTest::newRow("premier effet") << QSize() << QSize(40, 30) << false << false << QPoint();
}

// Le fondu part de ce que montrait l'écran à la place de la photo, la mêle à elle à chaque
// image de l'écran (60 par seconde sans écran : 59 mélanges, puis la photo), chacune à son
// point de rythme, et finit sur la photo ; l'effet suivant repart d'une fenêtre effacée.
void TstLibGr::fondu()
{
    QFETCH(QSize, avant);
    QFETCH(QSize, photo);
    QFETCH(bool, cachee);
    QFETCH(bool, pleinEcran);
    QFETCH(QPoint, decalage);
    TLibGr libgr({.PleinEcran = pleinEcran});
    libgr.Regle({false, 1});
    const QImage ancienne =
        Mire(qMax(avant.width(), 1), qMax(avant.height(), 1)).mirrored(true, true);
    if (!avant.isEmpty()) {
        libgr.Charge(ancienne);
        libgr.JoueEffet(1);
    }
    if (cachee)
        libgr.hide();
    QImage attendue = pleinEcran ? Uni(photo, Qt::black) : Fond(libgr, photo);
    if (!avant.isEmpty() && !cachee) {
        QPainter peintre(&attendue);
        peintre.drawImage(decalage, ancienne);
    }
    const QImage mire = Mire(photo.width(), photo.height());
    TEcransDeReference ecrans(libgr, 1, false);
    libgr.Enregistre(&ecrans);
    libgr.Charge(mire);
    libgr.JoueEffet(27);
    QVERIFY2(ecrans.Ecart.isEmpty(), qPrintable(ecrans.Ecart));
    COMPARE_PIXELS(ecrans.Debut, attendue);
    QCOMPARE(ecrans.Fondus, 59);
    QCOMPARE(ecrans.Comparaisons, 59 + 2); // chaque pas, la photo, et le rafraîchissement
    COMPARE_PIXELS(libgr.Visu()->Image, mire);
    libgr.Charge(mire);
    libgr.JoueEffet(0);
    COMPARE_PIXELS(ecrans.Debut, Fond(libgr, photo));
}

void TstLibGr::fonduALHorloge_data()
{
    QTest::addColumn<int>("duree");    // ms, celle de --fade
    QTest::addColumn<int>("cout");     // ms, le temps de chaque mélange
    QTest::addColumn<int>("echap");    // le pas où vient Échap ; 0 : aucun
    QTest::addColumn<int>("melanges"); // attendus ; -1 : pas comptés

    QTest::newRow("une seconde") << 1000 << 0 << 0 << 59;
    QTest::newRow("--fade 0.2") << 200 << 0 << 0 << 11;
    QTest::newRow("--fade 10") << 10000 << 0 << 0 << 599;
    QTest::newRow("machine lente, 40 ms par mélange") << 1000 << 40 << 0 << -1;
    QTest::newRow("bien plus lente que l'écran") << 1000 << 300 << 0 << -1;
    QTest::newRow("Échap au dixième pas") << 3000 << 0 << 10 << 10;
}

// Le fondu suit l'horloge, pas la machine : chaque mélange prépare la première image de l'écran
// encore à venir, avec la part de son instant, et paraît à cet instant (ou dès qu'il est fait,
// en retard) ; aucune image n'est sautée sans retard ; la photo entière paraît au terme de la
// durée, ou tout de suite après Échap.
void TstLibGr::fonduALHorloge()
{
    QFETCH(int, duree);
    QFETCH(int, cout);
    QFETCH(int, echap);
    QFETCH(int, melanges);
    const qint64 ns = qint64(duree) * 1000000, retard = qint64(cout) * 1000000;
    TLibGr libgr({.DureeFondu = duree});
    libgr.Regle({false, 1});
    libgr.Charge(Mire(40, 30).mirrored(true, true));
    libgr.JoueEffet(1);
    const QImage mire = Mire(40, 30);
    THorlogeDuFondu horloge(libgr, retard, echap);
    libgr.Enregistre(&horloge);
    libgr.Charge(mire);
    libgr.JoueEffet(27);

    const auto &pas = horloge.Pas;
    const auto &rythmes = horloge.Rythmes;
    if (melanges >= 0)
        QCOMPARE(int(pas.size()), melanges);
    QVERIFY(pas.size() > 2);
    QCOMPARE(rythmes.size(), pas.size() + 1);
    qint64 avant = 0; // la dernière image parue
    for (size_t i = 0; i < pas.size(); ++i) {
        const QString ou = QStringLiteral("pas %1 à %2 ns").arg(i).arg(pas[i].Instant);
        QVERIFY2(pas[i].Instant == ImageApres(avant), qPrintable(ou));
        QVERIFY2(pas[i].Horloge <= pas[i].Instant && pas[i].Instant < ns, qPrintable(ou));
        QCOMPARE(pas[i].N, PartsDuFondu);
        QCOMPARE(qint64(pas[i].K), pas[i].Instant * PartsDuFondu / ns);
        QCOMPARE(rythmes[i], qMax(pas[i].Instant, pas[i].Horloge + retard));
        avant = rythmes[i];
    }
    if (echap == 0) {
        QVERIFY(ImageApres(avant) >= ns); // aucune image mêlée ne manque à la fin
        QCOMPARE(rythmes.back(), qMax(ns, avant));
    } else {
        QVERIFY(libgr.Arret());
        QCOMPARE(rythmes.back(), avant);
    }
    COMPARE_PIXELS(libgr.Visu()->Image, mire);
    libgr.Enregistre(nullptr);
}

void TstLibGr::melangeEnBandes_data()
{
    QTest::addColumn<QSize>("taille");
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("filsPris"); // tous les fils de travail occupés ailleurs

    QTest::newRow("un pixel") << QSize(1, 1) << 100 << false;
    QTest::newRow("rien de la photo") << QSize(1021, 517) << 0 << false;
    QTest::newRow("toute la photo") << QSize(1021, 517) << 256 << false;
    QTest::newRow("un peu, côtés impairs") << QSize(1021, 517) << 1 << false;
    QTest::newRow("large et basse") << QSize(9001, 3) << 200 << false;
    QTest::newRow("fils tous pris") << QSize(1021, 517) << 128 << true;
}

// Partagé en bandes, le mélange est celui de chaque octet, (avant × (256 − part) + photo ×
// part) / 256, sur une photo plus grande que l'image ; des fils tous pris ne le bloquent pas.
void TstLibGr::melangeEnBandes()
{
    QFETCH(QSize, taille);
    QFETCH(int, part);
    QFETCH(bool, filsPris);
    const QImage avant = Mire(taille.width(), taille.height()).mirrored(true, false);
    const QImage photo = Mire(taille.width() + 3, taille.height() + 2);
    QImage image(taille, FormatAffichage);
    QSemaphore libres;
    if (filsPris)
        for (int i = 0; i < QThreadPool::globalInstance()->maxThreadCount(); ++i)
            QThreadPool::globalInstance()->start([&libres] { libres.acquire(); });
    Melange(avant, photo, image, part);
    libres.release(QThreadPool::globalInstance()->maxThreadCount());
    QImage attendue(taille, FormatAffichage);
    for (int y = 0; y < taille.height(); ++y)
        for (int x = 0; x < taille.width(); ++x) {
            const QRgb a = avant.pixel(x, y), b = photo.pixel(x, y);
            QRgb c = 0;
            for (int d = 0; d < 32; d += 8)
                c |=
                    (((a >> d & 0xFF) * quint32(256 - part) + (b >> d & 0xFF) * quint32(part)) >> 8)
                    << d;
            attendue.setPixel(x, y, c);
        }
    COMPARE_PIXELS(image, attendue);
}

// L'attente de l'horloge vraie ne finit pas avant son terme et traite les événements ; sans
// minuterie, elle lève l'erreur des minuteries.
void TstLibGr::attendsJusqua()
{
    Plateforme::FixeInstant(std::nullopt);
    TLibGr libgr;
    libgr.Charge(Mire(10, 10));
    libgr.Prepare();
    QCoreApplication::postEvent(&libgr, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                      Qt::NoModifier, QStringLiteral("\x1b")));
    const qint64 terme = Plateforme::Instant() + 30000000;
    Plateforme::AttendsJusqua(terme);
    QVERIFY(Plateforme::Instant() >= terme);
    QVERIFY(libgr.Arret());
    Plateforme::AttendsJusqua(terme); // déjà passé : tout de suite
    Plateforme::ManqueDeMinuteries(true);
    const auto retablit = qScopeGuard([] { Plateforme::ManqueDeMinuteries(false); });
    QVERIFY_THROWS_EXCEPTION(Plateforme::Erreur,
                             Plateforme::AttendsJusqua(Plateforme::Instant() + 30000000));
}

// Sans liste, le tirage d'origine parmi 26 ; avec une liste, parmi ses seuls effets, chacun.
void TstLibGr::tirageDesEffets()
{
    for (int centiemes = 0; centiemes < 300; ++centiemes) {
        Plateforme::FixeHeure(QTime(8, 0).addMSecs(centiemes * 10));
        Plateforme::Reamorce();
        const int origine = static_cast<int>(Plateforme::Aleatoire(26)) + 1;
        Plateforme::Reamorce();
        QCOMPARE(TireEffet({}), origine);
    }
    Plateforme::FixeHeure(std::nullopt);
    const std::vector<int> permis{3, 27};
    QSet<int> vus;
    for (int i = 0; i < 200; ++i) {
        const int n = TireEffet(permis);
        QVERIFY2(n == 3 || n == 27, qPrintable(QString::number(n)));
        vus << n;
    }
    QCOMPARE(vus.size(), 2);
    const std::vector<int> seul{27};
    QCOMPARE(TireEffet(seul), 27);
}

void TstLibGr::chargeFichierAbsent()
{
    TBacASable bac;
    TLibGr libgr;
    const QByteArray absente = bac.Chemin("absente.bmp");
    try {
        libgr.Charge(LitImage(absente));
        QFAIL("aucune erreur levée");
    } catch (const Plateforme::Erreur &e) {
        QCOMPARE(e.Message(),
                 QStringLiteral("Impossible de lire l'image ") + QFile::decodeName(absente));
    }
    QVERIFY(!libgr.Photo());
}

void TstLibGr::chargePhotoTransparente()
{
    TLibGr libgr;
    const QColor fond = libgr.palette().color(QPalette::Base);
    libgr.Charge(LitImage(FIXTURES "/photos/transparente.png", {true, {}, fond}));
    QCOMPARE(libgr.Photo()->size(), QSize(16, 12));
    QCOMPARE(libgr.Photo()->pixelColor(1, 1), QColor(Qt::red));
    QCOMPARE(libgr.Photo()->pixelColor(12, 9), fond);
}

void TstLibGr::chargeBitmap()
{
    TBacASable bac;
    bac.Bitmap("photo.bmp", QSize(7, 5));
    TLibGr libgr;
    libgr.Charge(LitImage(bac.Chemin("photo.bmp")));
    QVERIFY(libgr.Photo());
    COMPARE_PIXELS(*libgr.Photo(), Mire(7, 5));
}

QTEST_MAIN(TstLibGr)
#include "tst_libgr.moc"
