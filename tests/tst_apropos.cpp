// La boîte « A propos » : fenêtre, contrôles, sortie par Ok seulement, place gardée.
#include "app/apropos.h"
#include "platform/ecran.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTest>
#include <QTimer>

// The screen size is pinned for the whole run and released at the end. Tests that only inspect the
// box never show it; those that need it open and active go through Execute.
class TstAPropos : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void fenetre();
    void controles_data();
    void controles();
    void banniere();
    void cadreDuPanneau();
    void entreeFerme();
    void echapNeFaitRien();
    void modeInit();
    void placeGardee();

private:
    // Ferme la boîte depuis sa boucle modale ; un garde-fou la ferme autrement.
    static int Execute(TFrmAPropos &boite, const std::function<void()> &pendant);
};

void TstAPropos::initTestCase()
{
    // A known screen size makes the centred position in placeGardee computable, whatever display
    // the test runs on.
    Plateforme::FixeTailleEcran(QSize(640, 480));
}

void TstAPropos::cleanupTestCase()
{
    Plateforme::FixeTailleEcran(std::nullopt);
}

// exec() blocks, so the actions are queued beforehand with a zero timer and run once the modal
// loop turns. pendant has to close the box itself; the value returned is the result code it was
// closed with.
int TstAPropos::Execute(TFrmAPropos &boite, const std::function<void()> &pendant)
{
    QTimer::singleShot(0, &boite, [&boite, pendant] {
        // Key events and focus checks need an active window. A QVERIFY failure here leaves the
        // lambda alone, so pendant is skipped and the guard timer ends the loop.
        QVERIFY(QTest::qWaitForWindowActive(&boite));
        pendant();
    });
    QTimer garde;
    garde.setSingleShot(true);
    // −1 differs from both Accepted (1) and Rejected (0), so a timeout cannot pass for a normal
    // exit. The timer is local and dies with this call, before it could hit a later run.
    connect(&garde, &QTimer::timeout, &boite, [&boite] { boite.done(-1); });
    garde.start(10000);
    return boite.exec();
}

void TstAPropos::fenetre()
{
    TFrmAPropos boite;
    QCOMPARE(boite.windowTitle(), QStringLiteral("A propos de Pivorelle"));
    QCOMPARE(boite.size(), QSize(322, 294));
    // Equal minimum and maximum sizes are what make the box impossible to resize.
    QCOMPARE(boite.minimumSize(), QSize(322, 294));
    QCOMPARE(boite.maximumSize(), QSize(322, 294));
    const Qt::WindowFlags drapeaux = boite.windowFlags();
    QVERIFY(drapeaux.testFlag(Qt::WindowTitleHint));
    QVERIFY(!drapeaux.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!drapeaux.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!drapeaux.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!drapeaux.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!boite.isVisible());
}

void TstAPropos::controles_data()
{
    QTest::addColumn<QString>("classe");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("texte"); // nul : pas de texte à comparer

    // Each row's tag is also the object name that controles() looks up, so renaming a row breaks
    // the search. Positions are relative to the parent in the second column, not to the window.
    const QString f = QStringLiteral("FrmAPropos"), p = QStringLiteral("Panel1");
    QTest::newRow("Panel1") << "QFrame" << f << QRect(16, 8, 290, 125) << QString();
    QTest::newRow("iImgActive") << "QLabel" << p << QRect(24, 22, 35, 35) << QString();
    QTest::newRow("Label1") << "QLabel" << p << QRect(115, 13, 104, 24)
                            << QStringLiteral("Pivorelle");
    QTest::newRow("Label3") << "QLabel" << p << QRect(37, 74, 216, 16) << QString();
    QTest::newRow("Label4") << "QLabel" << p << QRect(63, 97, 165, 15) << QString();
    QTest::newRow("Image1") << "QSvgWidget" << f << QRect(14, 143, 293, 53) << QString();
    QTest::newRow("Label5") << "QLabel" << f << QRect(45, 203, 232, 22) << QString();
    QTest::newRow("Label6") << "QLabel" << f << QRect(85, 227, 152, 19) << QString();
    QTest::newRow("iBbtOk") << "QPushButton" << f << QRect(116, 258, 90, 26)
                            << QStringLiteral("Ok");
}

void TstAPropos::controles()
{
    QFETCH(QString, classe);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, texte);

    TFrmAPropos boite;
    const auto *w = boite.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(w);
    // inherits() accepts subclasses too; on failure the message gives the real class.
    QVERIFY2(w->inherits(classe.toLatin1()), w->metaObject()->className());
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->geometry(), place);
    if (const auto *legende = qobject_cast<const QLabel *>(w)) {
        // A null text differs from an empty one: it means the exact wording is not fixed, and the
        // label must merely show something. The icon label is exempt because it carries a pixmap.
        if (!texte.isNull())
            QCOMPARE(legende->text(), texte);
        else if (legende->objectName() != QLatin1String("iImgActive"))
            QVERIFY(!legende->text().isEmpty());
    }
    // Seul le bouton Ok prend le clavier ; sa légende n'a pas de raccourci.
    const auto *ok = qobject_cast<const QPushButton *>(w);
    // Comparing two booleans tests both directions at once: Panel1 must refuse focus, and iBbtOk
    // must accept it.
    QCOMPARE(w->focusPolicy() != Qt::NoFocus, ok != nullptr);
    if (ok) {
        QCOMPARE(ok->text(), texte);
        QVERIFY(ok->isDefault());
        QVERIFY(!ok->icon().isNull());
    }
}

void TstAPropos::banniere()
{
    TFrmAPropos boite;
    auto *image = boite.findChild<QSvgWidget *>(QStringLiteral("Image1"));
    QVERIFY(image);
    QVERIFY(image->renderer()->isValid());
    // The view box is the drawing's own coordinate size, independent of the 293 × 53 widget that
    // displays it.
    QCOMPARE(image->renderer()->viewBox().size(), QSize(600, 95));

    // L'icône du programme, 32 × 32, à sa taille, depuis le coin haut gauche.
    auto *icone = boite.findChild<QLabel *>(QStringLiteral("iImgActive"));
    QCOMPARE(icone->pixmap().size(), QSize(32, 32));
    // The label is 35 × 35, so scaled contents would stretch the 32 × 32 icon; unscaled, three
    // pixels stay free on the right and at the bottom.
    QVERIFY(!icone->hasScaledContents());
    QCOMPARE(icone->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

// Deux pixels : un bord creux dehors (ombre en haut à gauche, clair en bas à droite), un
// bord en relief dedans (l'inverse), puis le fond.
void TstAPropos::cadreDuPanneau()
{
    TFrmAPropos boite;
    auto *panneau = boite.findChild<QFrame *>(QStringLiteral("Panel1"));
    QCOMPARE(panneau->frameWidth(), 2);
    // grab() renders the panel into a pixmap without the box being shown.
    const QImage image = panneau->grab().toImage();
    const QRgb ombre = panneau->palette().color(QPalette::Dark).rgb();
    const QRgb clair = panneau->palette().color(QPalette::Light).rgb();
    const QRgb fond = panneau->palette().color(QPalette::Window).rgb();
    // If both shades were equal, the comparisons below could not tell a sunken edge from a raised
    // one.
    QVERIFY(ombre != clair);
    // Sampling at the middle of each side keeps clear of the corners, where two edges meet.
    const int w = image.width(), h = image.height(), x = w / 2, y = h / 2;
    const QList<QRgb> gauche{image.pixel(0, y), image.pixel(1, y), image.pixel(2, y)};
    const QList<QRgb> haut{image.pixel(x, 0), image.pixel(x, 1), image.pixel(x, 2)};
    // Right and bottom are read from the outside inwards, like left and top: for a width of 290,
    // columns 289, 288, then 287.
    const QList<QRgb> droite{image.pixel(w - 1, y), image.pixel(w - 2, y), image.pixel(w - 3, y)};
    const QList<QRgb> bas{image.pixel(x, h - 1), image.pixel(x, h - 2), image.pixel(x, h - 3)};
    QCOMPARE(gauche, QList<QRgb>({ombre, clair, fond}));
    QCOMPARE(haut, QList<QRgb>({ombre, clair, fond}));
    QCOMPARE(droite, QList<QRgb>({clair, ombre, fond}));
    QCOMPARE(bas, QList<QRgb>({clair, ombre, fond}));
}

void TstAPropos::entreeFerme()
{
    TFrmAPropos boite;
    // The focus is noted inside the lambda and checked afterwards: a failed QVERIFY in there would
    // return before the key press and leave the box open until the guard fires.
    bool clavierSurOk = false;
    const int resultat = Execute(boite, [&boite, &clavierSurOk] {
        auto *ok = boite.findChild<QPushButton *>(QStringLiteral("iBbtOk"));
        clavierSurOk = QApplication::focusWidget() == ok;
        // The key goes to the dialog, not to the button, so this exercises the default button.
        QTest::keyClick(&boite, Qt::Key_Return);
    });
    QVERIFY(clavierSurOk);
    QCOMPARE(resultat, int(QDialog::Accepted));
    QVERIFY(!boite.isVisible());

    // Entrée sur le bouton lui-même : même sortie.
    const int encore = Execute(boite, [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    });
    QCOMPARE(encore, int(QDialog::Accepted));
}

void TstAPropos::echapNeFaitRien()
{
    TFrmAPropos boite;
    bool resteOuverte = false;
    const int resultat = Execute(boite, [&boite, &resteOuverte] {
        // Escape is sent both to the focused button and to the dialog, since a handler on either
        // could close the box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(&boite, Qt::Key_Escape);
        // Pending events are handled first, so that a deferred close would be seen by isVisible().
        QCoreApplication::processEvents();
        resteOuverte = boite.isVisible();
        boite.findChild<QPushButton *>(QStringLiteral("iBbtOk"))->click();
    });
    QVERIFY(resteOuverte);
    // QDialog's usual response to Escape is Rejected; Accepted confirms that the click on Ok ended
    // the loop.
    QCOMPARE(resultat, int(QDialog::Accepted));
}

// The flag starts false, is set by Init() and survives until the box is run; it must be down again
// once exec() returns.
void TstAPropos::modeInit()
{
    TFrmAPropos boite;
    QVERIFY(!boite.ModeInit);
    boite.Init();
    QVERIFY(boite.ModeInit);
    Execute(boite, [&boite] { boite.findChild<QPushButton *>(QStringLiteral("iBbtOk"))->click(); });
    QVERIFY(!boite.ModeInit);
}

void TstAPropos::placeGardee()
{
    TFrmAPropos boite;
    QPoint premiere;
    // The position is read once the window is active, hence after it has been placed, then changed
    // before closing to give the second run something to remember.
    Execute(boite, [&boite, &premiere] {
        premiere = boite.pos();
        boite.move(12, 34);
        boite.accept();
    });
    // Centred on the pinned screen: (640 − 322) / 2 = 159 and (480 − 294) / 2 = 93.
    QCOMPARE(premiere, QPoint((640 - 322) / 2, (480 - 294) / 2));

    QPoint seconde;
    Execute(boite, [&boite, &seconde] {
        seconde = boite.pos();
        boite.accept();
    });
    // The same object is run again, so centring must apply to the first display alone and not undo
    // the move.
    QCOMPARE(seconde, QPoint(12, 34));
}

QTEST_MAIN(TstAPropos)
#include "tst_apropos.moc"
