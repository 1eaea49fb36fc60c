// La boîte de réglages : fenêtre, contrôles, clavier, place, et la commande d'aide.
#include "app/boitenumerique.h"
#include "app/diaporama.h"
#include "outils/bacasable.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"
#include "platform/son.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QTest>

using Plateforme::Boite;

namespace {

// Une ligne de la table des contrôles : bornes et valeur ne servent qu'aux boîtes
// numériques et à la case à cocher.
void Controle(const char *nom, const char *classe, const QString &parent, QRect place,
              const QString &texte, bool icone = false, int minimum = 0, int maximum = 0,
              int valeur = 0)
{
    // The name is both the row's tag and the object name that controles() looks up, so it must
    // match the widget's own. The values follow the order of the columns declared in
    // controles_data().
    QTest::newRow(nom) << QString::fromLatin1(classe) << parent << place << texte << icone
                       << minimum << maximum << valeur;
}

} // namespace

// Drives the real dialog with keys, clicks and direct calls. Messages, beeps, screen size and PATH
// are process-wide, so they are replaced for a test and put back after each row.
class TstDiaporama : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fenetre();
    void controles_data();
    void controles();
    void ordreTabulation();
    void aucunBoutonParDefaut();
    void echapNeFermePas();
    void horsBornes_data();
    void horsBornes();
    void boitesNumeriques_data();
    void boitesNumeriques();
    void centreeUneFois();
    void aideSansEditeur();
    void aideLanceEditeur();

private:
    // La boîte montée sur un arbre vide : le parcours est immédiat.
    struct TBoite
    {
        // The order of these two members matters: the dialog is built from the folder's root, so
        // the folder must exist first. Destruction runs the other way round, and the dialog goes
        // before the folder.
        TBacASable bac;
        TDiaporama dialogue{bac.Racine()};
    };
    bool Active(TDiaporama &dialogue);
    void PathVers(const QString &dossier);

    // The messages caught since the last init(), each with its kind and its text.
    QList<QPair<Boite, QString>> messages;
    QByteArray pathInitial;
};

void TstDiaporama::init()
{
    // The same test object serves each function and row, so messages left by the previous one must
    // be cleared before anything is counted.
    messages.clear();
    Plateforme::Intercepte([this](Boite b, const QString &t) { messages.append({b, t}); });
    pathInitial = qgetenv("PATH");
}

void TstDiaporama::cleanup()
{
    qputenv("PATH", pathInitial);
    Plateforme::Intercepte(nullptr);
    // The beep hook set by boitesNumeriques() refers to a local counter of that function, so it
    // must not outlive the row.
    Plateforme::InterceptBip({});
    Plateforme::FixeTailleEcran(std::nullopt);
}

bool TstDiaporama::Active(TDiaporama &dialogue)
{
    // Keys are sent to the widget that has the focus, and there is none until the window is
    // active. Callers check the result before they type.
    dialogue.show();
    dialogue.activateWindow();
    return QTest::qWaitForWindowActive(&dialogue);
}

void TstDiaporama::PathVers(const QString &dossier)
{
    // PATH is replaced, not extended: programs are then looked for in this one folder only.
    qputenv("PATH", QFile::encodeName(dossier));
}

void TstDiaporama::fenetre()
{
    TBoite b;
    QCOMPARE(b.dialogue.windowTitle(), QStringLiteral("Pivorelle V1.0"));
    // The minimum and maximum equal the current size, so the user cannot resize the window.
    QCOMPARE(b.dialogue.size(), QSize(252, 268));
    QCOMPARE(b.dialogue.minimumSize(), QSize(252, 268));
    QCOMPARE(b.dialogue.maximumSize(), QSize(252, 268));
    // The title bar is kept, but without a close button, system menu, minimise or maximise.
    const Qt::WindowFlags drapeaux = b.dialogue.windowFlags();
    QVERIFY(drapeaux.testFlag(Qt::WindowTitleHint));
    QVERIFY(!drapeaux.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!drapeaux.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!drapeaux.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!drapeaux.testFlag(Qt::WindowMaximizeButtonHint));
    // Building the dialog must not start the clock, though its interval is already set to 1000 ms.
    QVERIFY(!b.dialogue.Pilote.Horloge().isActive());
    QCOMPARE(b.dialogue.Pilote.Horloge().interval(), 1000);
}

void TstDiaporama::controles_data()
{
    QTest::addColumn<QString>("classe");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("icone");
    QTest::addColumn<int>("minimum"); // boîtes numériques seulement
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("valeur"); // la case à cocher : 1 si cochée

    // Positions are relative to the parent. legende1 is at (16, 33) in GroupBox1, itself at (16,
    // 8), so it appears at (32, 41) in the dialog. Moving the group moves its children without
    // changing their rows.
    const QString d = QStringLiteral("Diaporama"), g = QStringLiteral("GroupBox1");
    Controle("GroupBox1", "QGroupBox", d, {16, 8, 220, 137},
             QStringLiteral(" Paramètres de la présentation "));
    Controle("legende1", "QLabel", g, {16, 33, 134, 16}, QStringLiteral("Durée de l'affichage:"));
    Controle("attente", "QSpinBox", g, {156, 28, 42, 26}, {}, false, 1, 60, 3);
    Controle("legende2", "QLabel", g, {16, 73, 112, 16}, QStringLiteral("Vitesse de l'effet:"));
    Controle("vitesse", "QSpinBox", g, {156, 68, 43, 26}, {}, false, 1, 20, 1);
    // Minimum, maximum and value keep their default of 0 here, and for a check box the value 0
    // means unchecked.
    Controle("iChxProcPuissant", "QCheckBox", g, {49, 104, 116, 17},
             QStringLiteral("&Machine rapide"));
    Controle("iBbtLancer", "QPushButton", d, {81, 157, 90, 26}, QStringLiteral("&Lancer"), true);
    Controle("BitBtn1", "QPushButton", d, {21, 195, 90, 26}, QStringLiteral("A&ide"), true);
    Controle("BitBtn2", "QPushButton", d, {142, 195, 90, 26}, QStringLiteral("&A propos..."));
    Controle("iBbtQuitter", "QPushButton", d, {81, 233, 90, 26}, QStringLiteral("&Quitter"), true);
}

void TstDiaporama::controles()
{
    QFETCH(QString, classe);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, texte);
    QFETCH(bool, icone);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, valeur);

    TBoite b;
    const auto *w = b.dialogue.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(w);
    // inherits() also accepts derived classes. The number boxes need this: they are listed as
    // QSpinBox, but boitesNumeriques() finds them as TBoiteNumerique.
    QVERIFY2(w->inherits(classe.toLatin1()), w->metaObject()->className());
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->geometry(), place);
    if (const auto *boite = qobject_cast<const QGroupBox *>(w))
        QCOMPARE(boite->title(), texte);
    if (const auto *legende = qobject_cast<const QLabel *>(w))
        QCOMPARE(legende->text(), texte);
    // QAbstractButton covers both push buttons and the check box. The check box therefore has its
    // text and icon tested here and its state just below.
    if (const auto *bouton = qobject_cast<const QAbstractButton *>(w)) {
        QCOMPARE(bouton->text(), texte);
        QCOMPARE(!bouton->icon().pixmap(16, 16).isNull(), icone);
    }
    if (const auto *coche = qobject_cast<const QCheckBox *>(w))
        QCOMPARE(int(coche->isChecked()), valeur);
    if (const auto *champ = qobject_cast<const QSpinBox *>(w)) {
        QCOMPARE(champ->minimum(), minimum);
        QCOMPARE(champ->maximum(), maximum);
        QCOMPARE(champ->value(), valeur);
        // The text is compared as well as the value, which rules out a prefix, a suffix or padding
        // around the number.
        QCOMPARE(champ->text(), QString::number(valeur));
    }
}

void TstDiaporama::ordreTabulation()
{
    TBoite b;
    QVERIFY(Active(b.dialogue));
    auto *attente = b.dialogue.findChild<QWidget *>(QStringLiteral("attente"));
    attente->setFocus(Qt::TabFocusReason);
    // Focus may arrive only after some events have been handled, so the test waits up to two
    // seconds instead of checking once.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), attente, 2000);

    QStringList ordre{attente->objectName()};
    // Seven presses visit the six other controls and come back to the first, which shows that the
    // chain is closed. The group box and the labels must not appear in it.
    for (int i = 0; i < 7; ++i) {
        // Each key goes to the widget that has the focus at that moment, as it would from a
        // keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ordre << QApplication::focusWidget()->objectName();
    }
    const QStringList attendu{"attente",     "vitesse", "iChxProcPuissant", "iBbtLancer",
                              "iBbtQuitter", "BitBtn1", "BitBtn2",          "attente"};
    QCOMPARE(ordre, attendu);
}

// Entrée n'actionne que le bouton qui a le clavier, jamais un bouton « par défaut »
// resté d'un passage du clavier sur lui.
void TstDiaporama::aucunBoutonParDefaut()
{
    TBoite b;
    QVERIFY(Active(b.dialogue));
    // Qt makes the push buttons of a QDialog "auto default": one that receives the focus can
    // become the default button and answer Enter from elsewhere. The test looks for this before
    // and after the focus has moved.
    const auto boutons = b.dialogue.findChildren<QPushButton *>();
    QCOMPARE(boutons.size(), 4);
    for (const QPushButton *bouton : boutons)
        QVERIFY2(!bouton->isDefault(), qPrintable(bouton->objectName()));

    // Le démarrage sur une liste vide ne fait qu'un message : sans danger ici.
    auto *lancer = b.dialogue.findChild<QPushButton *>(QStringLiteral("iBbtLancer"));
    // The spy must be in place before the key is pressed, as it records only the signals sent
    // after its creation.
    QSignalSpy clics(lancer, &QPushButton::clicked);
    lancer->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), lancer, 2000);
    QTest::keyClick(lancer, Qt::Key_Return);
    QCOMPARE(clics.size(), 1);

    // The focus leaves the button for a number box. If the button had stayed the default, Enter
    // would now click it a second time.
    auto *attente = b.dialogue.findChild<QSpinBox *>(QStringLiteral("attente"));
    attente->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), attente, 2000);
    QTest::keyClick(attente, Qt::Key_Return);
    // Key_Return is the main key and Key_Enter the keypad one, and QDialog handles both. This one
    // goes straight to the dialog, without passing through the box.
    QTest::keyClick(&b.dialogue, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clics.size(), 1);
    for (const QPushButton *bouton : boutons)
        QVERIFY2(!bouton->isDefault(), qPrintable(bouton->objectName()));
    QVERIFY(b.dialogue.isVisible());
}

void TstDiaporama::echapNeFermePas()
{
    TBoite b;
    QVERIFY(Active(b.dialogue));
    QSignalSpy rejets(&b.dialogue, &QDialog::rejected);
    // By default QDialog answers Escape with reject(), which hides it. The key is sent to the
    // focused widget and then to the dialog itself, so the result does not depend on whether the
    // first passes it on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(&b.dialogue, Qt::Key_Escape);
    QVERIFY(b.dialogue.isVisible());
    QCOMPARE(rejets.size(), 0);
    QVERIFY(messages.isEmpty());
}

void TstDiaporama::horsBornes_data()
{
    QTest::addColumn<QString>("boite");
    QTest::addColumn<QString>("frappe");
    QTest::addColumn<int>("attendu");

    // Values below the range become 1, and those above it become 60 or 20 depending on the box.
    // The rows with 60 and 7 show that a value inside the range is left alone.
    QTest::newRow("attente 0") << "attente"
                               << "0" << 1;
    QTest::newRow("attente 99") << "attente"
                                << "99" << 60;
    QTest::newRow("attente 60") << "attente"
                                << "60" << 60;
    QTest::newRow("vitesse 0") << "vitesse"
                               << "0" << 1;
    QTest::newRow("vitesse 21") << "vitesse"
                                << "21" << 20;
    QTest::newRow("vitesse 250") << "vitesse"
                                 << "250" << 20;
    QTest::newRow("vitesse 7") << "vitesse"
                               << "7" << 7;
}

void TstDiaporama::horsBornes()
{
    QFETCH(QString, boite);
    QFETCH(QString, frappe);
    QFETCH(int, attendu);

    TBoite b;
    QVERIFY(Active(b.dialogue));
    auto *champ = b.dialogue.findChild<QSpinBox *>(boite);
    champ->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), champ, 2000);
    // The starting number is selected so that typing replaces it. Otherwise 99 typed after the
    // initial 3 could read 399.
    champ->selectAll();
    QTest::keyClicks(champ, frappe);
    // Before the focus leaves, the box must show exactly what was typed, even 0 or 250. The
    // correction is expected only after the Tab below.
    QCOMPARE(champ->text(), frappe);

    QTest::keyClick(champ, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != champ);
    QCOMPARE(champ->value(), attendu);
    QCOMPARE(champ->text(), QString::number(attendu));
}

// Le texte fait foi : flèches et touches partent de ce qu'il dit et restent dans les
// bornes ; seuls chiffres, signes et séparateur décimal se tapent, le reste bipe ; un
// texte qui n'est pas un nombre entier reste tel quel quand la boîte perd le clavier.
void TstDiaporama::boitesNumeriques_data()
{
    QTest::addColumn<QString>("boite");
    QTest::addColumn<QString>("texte");   // tapé d'abord
    QTest::addColumn<QString>("action");  // Haut, Bas, flèches, molette, Page, ou frappe
    QTest::addColumn<QString>("attendu"); // le texte après l'action et la perte du clavier
    QTest::addColumn<int>("bips");
    QTest::addColumn<int>("lue"); // la valeur lue, dans les bornes

    QTest::newRow("75 puis Haut") << "attente"
                                  << "75"
                                  << "Haut"
                                  << "60" << 0 << 60;
    // The step comes first and the limits after: 75 - 1 is 74, brought back to 60. Limiting first
    // would give 60 - 1 = 59.
    QTest::newRow("75 puis Bas") << "attente"
                                 << "75"
                                 << "Bas"
                                 << "60" << 0 << 60;
    QTest::newRow("0 puis Bas") << "attente"
                                << "0"
                                << "Bas"
                                << "1" << 0 << 1;
    // The same order at the low end: 0 + 1 is 1. Limiting first would raise 0 to 1 and then give
    // 2.
    QTest::newRow("0 puis Haut") << "attente"
                                 << "0"
                                 << "Haut"
                                 << "1" << 0 << 1;
    QTest::newRow("59 puis Haut") << "attente"
                                  << "59"
                                  << "Haut"
                                  << "60" << 0 << 60;
    QTest::newRow("+7 puis Bas") << "vitesse"
                                 << "+7"
                                 << "Bas"
                                 << "6" << 0 << 6;
    QTest::newRow("20 puis Haut") << "vitesse"
                                  << "20"
                                  << "Haut"
                                  << "20" << 0 << 20;
    // 1.5 is not a whole number, and the expected 2 is one step above the minimum of 1. The step
    // also replaces the typed text.
    QTest::newRow("1.5 puis Haut") << "attente"
                                   << "1.5"
                                   << "Haut"
                                   << "2" << 0 << 2;
    QTest::newRow("vide puis Bas") << "vitesse"
                                   << ""
                                   << "Bas"
                                   << "1" << 0 << 1;
    QTest::newRow("30 flèche haut") << "vitesse"
                                    << "30"
                                    << "flèche haut"
                                    << "20" << 0 << 20;
    QTest::newRow("5 flèche bas") << "vitesse"
                                  << "5"
                                  << "flèche bas"
                                  << "4" << 0 << 4;
    QTest::newRow("1 flèche bas") << "attente"
                                  << "1"
                                  << "flèche bas"
                                  << "1" << 0 << 1;
    // The wheel and the Page keys must change nothing and make no beep.
    QTest::newRow("molette") << "attente"
                             << "5"
                             << "molette"
                             << "5" << 0 << 5;
    QTest::newRow("Page haut") << "attente"
                               << "5"
                               << "Page haut"
                               << "5" << 0 << 5;
    QTest::newRow("Page bas") << "attente"
                              << "5"
                              << "Page bas"
                              << "5" << 0 << 5;
    // Text and value part ways here: the box goes on showing 2.5, while the value read from it is
    // the minimum, 1.
    QTest::newRow("décimal gardé") << "attente"
                                   << "2.5"
                                   << ""
                                   << "2.5" << 0 << 1;
    QTest::newRow("signes gardés") << "vitesse"
                                   << "+-"
                                   << ""
                                   << "+-" << 0 << 1;
    // A whole number inside the range is not rewritten either: the plus sign stays in the text and
    // the value read is 2.
    QTest::newRow("+2 gardé") << "attente"
                              << "+2"
                              << ""
                              << "+2" << 0 << 2;
    QTest::newRow("99 ramené") << "attente"
                               << "99"
                               << ""
                               << "60" << 0 << 60;
    // An action that starts with = means that the characters after it are typed. Here the letter a
    // is refused with one beep and the 4 remains.
    QTest::newRow("lettre refusée") << "attente"
                                    << "4"
                                    << "=a"
                                    << "4" << 1 << 4;
    QTest::newRow("espace et virgule refusés") << "vitesse"
                                               << "1"
                                               << "= ,"
                                               << "1" << 2 << 1;
    QTest::newRow("Entrée refusée") << "attente"
                                    << "8"
                                    << "Entrée"
                                    << "8" << 1 << 8;
    // A refused character does not stop the ones after it: x beeps, then 2 is added to the 1 and
    // gives 12.
    QTest::newRow("chiffre après refus") << "attente"
                                         << "1"
                                         << "=x2"
                                         << "12" << 1 << 12;
}

void TstDiaporama::boitesNumeriques()
{
    QFETCH(QString, boite);
    QFETCH(QString, texte);
    QFETCH(QString, action);
    QFETCH(QString, attendu);
    QFETCH(int, bips);
    QFETCH(int, lue);

    int entendus = 0;
    Plateforme::InterceptBip([&entendus] { ++entendus; });
    TBoite b;
    QVERIFY(Active(b.dialogue));
    auto *champ = b.dialogue.findChild<TBoiteNumerique *>(boite);
    QVERIFY(champ);
    champ->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), champ, 2000);
    champ->selectAll();
    // The box is emptied first because one row types nothing: without this, that row would start
    // from the initial number and not from an empty text.
    QTest::keyClick(champ, Qt::Key_Delete);
    QTest::keyClicks(champ, texte);
    QCOMPARE(champ->text(), texte);
    // No beep may come from the starting text, so the count checked later belongs to the action
    // alone.
    QCOMPARE(entendus, 0);

    // The arrows are not widgets of their own, so the style has to say where they are. It works
    // from an option that holds the box's rectangle, state and frame, and the centre of each arrow
    // is then clicked.
    QStyleOptionSpinBox option;
    option.initFrom(champ);
    option.subControls = QStyle::SC_All;
    option.frame = true;
    const auto fleche = [&](QStyle::SubControl c) {
        const QRect r = champ->style()->subControlRect(QStyle::CC_SpinBox, &option, c, champ);
        return r.center();
    };
    // An empty action matches none of these cases: the row then tests only what happens when the
    // focus leaves.
    if (action == u"Haut")
        QTest::keyClick(champ, Qt::Key_Up);
    else if (action == u"Bas")
        QTest::keyClick(champ, Qt::Key_Down);
    else if (action == u"Page haut")
        QTest::keyClick(champ, Qt::Key_PageUp);
    else if (action == u"Page bas")
        QTest::keyClick(champ, Qt::Key_PageDown);
    else if (action == u"Entrée")
        QTest::keyClick(champ, Qt::Key_Return);
    else if (action == u"flèche haut")
        QTest::mouseClick(champ, Qt::LeftButton, {}, fleche(QStyle::SC_SpinBoxUp));
    else if (action == u"flèche bas")
        QTest::mouseClick(champ, Qt::LeftButton, {}, fleche(QStyle::SC_SpinBoxDown));
    else if (action == u"molette") {
        const QPoint centre = champ->rect().center();
        // 120 is one notch of an ordinary wheel, turned away from the user. The event is built by
        // hand and sent straight to the box.
        QWheelEvent molette(centre, champ->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, {},
                            Qt::NoScrollPhase, false);
        QApplication::sendEvent(champ, &molette);
    } else if (action.startsWith(QLatin1Char('=')))
        QTest::keyClicks(champ, action.mid(1));
    // Beeps are counted before Tab is pressed, so leaving the box plays no part in the total.
    QCOMPARE(entendus, bips);

    QTest::keyClick(champ, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != champ);
    QCOMPARE(champ->text(), attendu);
    QCOMPARE(champ->LueDansBornes(), lue);
}

void TstDiaporama::centreeUneFois()
{
    // The screen size is set before the dialog is built and shown, so the expected position is
    // (194, 106) whatever the real screen.
    Plateforme::FixeTailleEcran(QSize(640, 480));
    TBoite b;
    b.dialogue.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b.dialogue));
    QCOMPARE(b.dialogue.pos(), QPoint((640 - 252) / 2, (480 - 268) / 2));

    b.dialogue.move(30, 40);
    b.dialogue.hide();
    // With the larger screen, centring again would move the dialog to (274, 166). Staying at (30,
    // 40) shows that a second display respects where it was put.
    Plateforme::FixeTailleEcran(QSize(800, 600));
    b.dialogue.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b.dialogue));
    QCOMPARE(b.dialogue.pos(), QPoint(30, 40));
}

void TstDiaporama::aideSansEditeur()
{
    // An empty folder as the whole PATH guarantees that no editor can be found, whatever is
    // installed on the machine.
    QTemporaryDir vide;
    PathVers(vide.path());
    TBoite b;
    b.dialogue.BitBtn1Click();
    // Exactly one message, of the error kind, is expected: a second one would fail the test as
    // surely as none.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.front().first, Boite::Erreur);
    QCOMPARE(messages.front().second,
             QStringLiteral("Impossible de trouver le bloc-notes ou le fichier LisezMoi.txt !"));
}

void TstDiaporama::aideLanceEditeur()
{
    // Un éditeur de remplacement note ses arguments, d'un coup, puis s'en va.
    QTemporaryDir dossier;
    // The script writes its arguments to this file, and the file's appearance tells the test that
    // the script has run.
    const QString notes = dossier.filePath(QStringLiteral("arguments"));
    QFile script(dossier.filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The first line written is the number of arguments, then one line for each. The text goes to
    // a .tmp file that is renamed when complete, so the test cannot read half of it. mv is called
    // by its full path because PATH now holds only the temporary folder.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "printf '%s\\n' \"$#\" \"$@\" > '%1.tmp'\n"
                                "/bin/mv '%1.tmp' '%1'\n")
                     .arg(notes)
                     .toUtf8());
    // The script must be closed before it is run: this writes out its content, and Linux refuses
    // to execute a file still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PathVers(dossier.path());

    TBoite b;
    b.dialogue.BitBtn1Click();
    // The editor runs as a separate process, so its result is awaited for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(notes), 10000);
    QFile lu(notes);
    QVERIFY(lu.open(QIODevice::ReadOnly));
    const QString attendu =
        QCoreApplication::applicationDirPath() + QStringLiteral("/LisezMoi.txt");
    // The leading 1 shows that the path arrived as a single argument, even if the folder's name
    // contains spaces. The text file is expected beside the running program.
    QCOMPARE(QString::fromUtf8(lu.readAll()), QStringLiteral("1\n") + attendu + '\n');
    QVERIFY(messages.isEmpty());
}

QTEST_MAIN(TstDiaporama)
#include "tst_diaporama.moc"
