// L'écran en pixels du bureau : Prepare et le centrage des boîtes, à diverses échelles,
// sur un écran principal qui n'est pas toujours en 0, 0.
#include "app/apropos.h"
#include "app/diaporama.h"
#include "display/window.h"
#include "echantillons/mire.h"
#include "outils/bacasable.h"
#include "platform/ecran.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// Où Qt met une fenêtre placée en pixels du bureau, en pixels de l'écran : la position
// comptée depuis l'origine de l'écran, qui reste en pixels réels, chaque longueur
// arrondie au plus près.
QRect EnPixelsReels(const QRect &logique, const QPoint &origine, double facteur)
{
    return {(logique.topLeft() - origine) * facteur + origine, logique.size() * facteur};
}

QPoint Centre(const QRect &ecran, QSize fenetre)
{
    return ecran.topLeft() +
           QPoint((ecran.width() - fenetre.width()) / 2, (ecran.height() - fenetre.height()) / 2);
}

} // namespace

class TstEcran : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void geometries_data();
    void geometries();
    void numeroDEcran();
    void replacee_data();
    void replacee();
};

void TstEcran::cleanup()
{
    Plateforme::FixeEcran(std::nullopt);
}

void TstEcran::geometries_data()
{
    QTest::addColumn<QRect>("reel");     // l'écran principal en pixels réels
    QTest::addColumn<double>("facteur"); // l'échelle du bureau
    QTest::addColumn<QRect>("ecran");    // le même en pixels du bureau
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QRect>("fenetre"); // la fenêtre d'affichage, en pixels du bureau

    QTest::newRow("échelle 1, plus petite")
        << QRect(0, 0, 1024, 768) << 1.0 << QRect(0, 0, 1024, 768) << QSize(640, 400)
        << QRect(192, 184, 640, 400);
    QTest::newRow("échelle 2, plus petite")
        << QRect(0, 0, 2560, 2048) << 2.0 << QRect(0, 0, 1280, 1024) << QSize(640, 400)
        << QRect(320, 312, 640, 400);
    QTest::newRow("échelle 2, plus large")
        << QRect(0, 0, 2560, 2048) << 2.0 << QRect(0, 0, 1280, 1024) << QSize(1500, 900)
        << QRect(0, 62, 1280, 900);
    // 683 pixels du bureau en feraient 1024,5, arrondis à 1025 : un de trop.
    QTest::newRow("échelle 1,5, plus large")
        << QRect(0, 0, 1024, 768) << 1.5 << QRect(0, 0, 682, 512) << QSize(2000, 100)
        << QRect(0, 206, 682, 100);
    QTest::newRow("échelle 1,5, impaire") << QRect(0, 0, 1024, 768) << 1.5 << QRect(0, 0, 682, 512)
                                          << QSize(101, 51) << QRect(290, 230, 101, 51);
    QTest::newRow("échelle 1,25, plus grande")
        << QRect(0, 0, 1920, 1080) << 1.25 << QRect(0, 0, 1536, 864) << QSize(1600, 900)
        << QRect(0, 0, 1536, 864);
    QTest::newRow("échelle 1, écran à droite")
        << QRect(1920, 0, 1280, 1024) << 1.0 << QRect(1920, 0, 1280, 1024) << QSize(640, 480)
        << QRect(2240, 272, 640, 480);
    QTest::newRow("échelle 2, écran à droite")
        << QRect(2560, 0, 2560, 1600) << 2.0 << QRect(2560, 0, 1280, 800) << QSize(400, 300)
        << QRect(3000, 250, 400, 300);
    QTest::newRow("échelle 1,5, écran dessous, plus haute")
        << QRect(0, 1080, 1366, 768) << 1.5 << QRect(0, 1080, 910, 512) << QSize(300, 600)
        << QRect(305, 1080, 300, 512);
}

// Chaque fenêtre tient entière sur l'écran principal, en pixels réels aussi ; la fenêtre
// d'affichage y est centrée ou coupée, les deux boîtes centrées à leur apparition.
void TstEcran::geometries()
{
    QFETCH(QRect, reel);
    QFETCH(double, facteur);
    QFETCH(QRect, ecran);
    QFETCH(QSize, photo);
    QFETCH(QRect, fenetre);

    QCOMPARE(Plateforme::EcranLogique(reel, facteur), ecran);
    Plateforme::FixeEcran(ecran);
    QCOMPARE(Plateforme::Ecran(), ecran);
    QCOMPARE(Plateforme::TailleEcran(), ecran.size());

    TLibGr libgr;
    libgr.Charge(Mire(photo.width(), photo.height()));
    libgr.JoueEffet(1);
    QCOMPARE(libgr.geometry(), fenetre);
    QCOMPARE(libgr.Visu()->Image.size(), fenetre.size());
    QVERIFY(reel.contains(EnPixelsReels(fenetre, reel.topLeft(), facteur)));

    TBacASable bac;
    TDiaporama dialogue(bac.Racine());
    TFrmAPropos apropos;
    for (QWidget *boite : std::initializer_list<QWidget *>{&dialogue, &apropos}) {
        boite->show();
        QVERIFY(QTest::qWaitForWindowExposed(boite));
        QCOMPARE(boite->pos(), Centre(ecran, boite->size()));
        QVERIFY(reel.contains(EnPixelsReels(boite->geometry(), reel.topLeft(), facteur)));
        boite->hide();
    }
}

// Le greffon sans écran n'en a qu'un : le numéro 1, et lui seul, le choisit.
void TstEcran::numeroDEcran()
{
    QCOMPARE(QGuiApplication::screens().size(), 1);
    QCOMPARE(Plateforme::EcranDuDiaporama(), QGuiApplication::primaryScreen());
    QVERIFY(!Plateforme::ChoisitEcran(0));
    QVERIFY(!Plateforme::ChoisitEcran(2));
    QVERIFY(Plateforme::ChoisitEcran(1));
    QCOMPARE(Plateforme::EcranDuDiaporama(), QGuiApplication::screens().front());
    QCOMPARE(Plateforme::Ecran(), QGuiApplication::primaryScreen()->geometry());
}

void TstEcran::replacee_data()
{
    QTest::addColumn<bool>("pleinEcran");
    QTest::addColumn<QRect>("avant");
    QTest::addColumn<QRect>("apres");
    QTest::addColumn<QRect>("place"); // l'image, en pixels du bureau, après le changement

    const QRect xga(0, 0, 1024, 768);
    QTest::newRow("plus petit") << false << xga << QRect(0, 0, 800, 600)
                                << QRect(80, 100, 640, 400);
    QTest::newRow("plus petit que l'image")
        << false << xga << QRect(0, 0, 500, 300) << QRect(0, 0, 500, 300);
    QTest::newRow("passé à droite")
        << false << xga << QRect(1024, 0, 1280, 1024) << QRect(1344, 312, 640, 400);
    QTest::newRow("plein écran, plus grand")
        << true << xga << QRect(1024, 0, 1280, 1024) << QRect(1344, 312, 640, 400);
    QTest::newRow("plein écran, plus petit")
        << true << xga << QRect(0, 0, 800, 600) << QRect(80, 100, 640, 400);
}

// L'écran change pendant qu'une image est montrée : elle reprend sa place (au centre, ou
// coupée) sur le nouvel écran à l'instant, telle quelle, sans être relue.
void TstEcran::replacee()
{
    QFETCH(bool, pleinEcran);
    QFETCH(QRect, avant);
    QFETCH(QRect, apres);
    QFETCH(QRect, place);

    Plateforme::FixeEcran(avant);
    TLibGr libgr(TModeAffichage{.PleinEcran = pleinEcran});
    libgr.Charge(Mire(640, 400));
    libgr.JoueEffet(1);
    const QImage montree = libgr.Visu()->Image.copy();

    Plateforme::FixeEcran(apres);
    libgr.Replace();
    const QRect image = libgr.Visu()->geometry().translated(libgr.geometry().topLeft());
    QCOMPARE(image, place);
    if (pleinEcran)
        QCOMPARE(libgr.Visu()->geometry(), place.translated(-apres.topLeft()));
    QCOMPARE(libgr.Visu()->Image, montree);
}

QTEST_MAIN(TstEcran)
#include "tst_ecran.moc"
