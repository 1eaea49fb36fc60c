// Les deux langues : la locale de l'essai (C.UTF-8 : français ; en_US.UTF-8 : anglais) donne
// les textes des boîtes, de la ligne de commande et de Qt lui-même ; en chacune, chaque
// légende tient dans son contrôle et les boîtes gardent leur taille.
#include "app/apropos.h"
#include "app/diaporama.h"
#include "app/ligne.h"
#include "app/ressources.h"
#include "display/legende.h"
#include "platform/erreurs.h"
#include "platform/langue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Checks that the language chosen at start-up reaches dialog captions, Qt's own menus, the help
// text, the manual's name and the caption date. One run covers one language: main installs it
// before the tests start, tables carry both wordings, and anglais() picks the one to expect.
// Covering the other language takes a second run under another locale. Only decision() is
// independent of the run's locale, because it passes the three variables in as arguments.
class TstLangues : public QObject
{
    Q_OBJECT

private slots:
    void decision_data();
    void decision();
    void textes_data();
    void textes();
    void legendesTiennent_data();
    void legendesTiennent();
    void textesDeQt();
    void aide();
    void modeDEmploi();
    void dateDeLegende_data();
    void dateDeLegende();

private:
    static std::unique_ptr<QDialog> Boite(const QString &nom);
    static bool anglais() { return !Plateforme::LangueFrancaise(); }
};

void TstLangues::decision_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcMessages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<bool>("francaise");
    // A null QByteArray stands for an unset variable and differs from QByteArray(""), which stands
    // for one set to nothing. The last row needs that distinction.
    const QByteArray rien; // la variable absente
    QTest::newRow("aucune") << rien << rien << rien << true;
    QTest::newRow("C") << rien << rien << QByteArray("C") << true;
    // LC_ALL wins even when it only says POSIX, so the English LANG beside it is not consulted and
    // French is expected.
    QTest::newRow("POSIX") << QByteArray("POSIX") << rien << QByteArray("en_US.UTF-8") << true;
    QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << rien << rien << true;
    QTest::newRow("fr_FR") << rien << rien << QByteArray("fr_FR.UTF-8") << true;
    QTest::newRow("fr_CA") << rien << QByteArray("fr_CA.UTF-8") << QByteArray("en_GB") << true;
    QTest::newRow("en_US") << rien << rien << QByteArray("en_US.UTF-8") << false;
    // A language that is neither French nor C/POSIX gets English.
    QTest::newRow("de_DE") << rien << rien << QByteArray("de_DE.UTF-8") << false;
    QTest::newRow("LC_ALL d'abord")
        << QByteArray("en_US.UTF-8") << QByteArray("fr_FR") << QByteArray("fr_FR") << false;
    QTest::newRow("LC_MESSAGES avant LANG")
        << rien << QByteArray("de_DE") << QByteArray("fr_FR") << false;
    // Two empty values are passed over and LANG decides, hence English.
    QTest::newRow("vide comme absente")
        << QByteArray("") << QByteArray("") << QByteArray("en_US.UTF-8") << false;
}

void TstLangues::decision()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcMessages);
    QFETCH(QByteArray, lang);
    QFETCH(bool, francaise);
    // constData() on a null array returns a pointer to an empty string, not a null pointer, so the
    // unset case has to be mapped to nullptr by hand.
    const auto valeur = [](const QByteArray &v) { return v.isNull() ? nullptr : v.constData(); };
    QCOMPARE(Plateforme::LangueFrancaiseDe(valeur(lcAll), valeur(lcMessages), valeur(lang)),
             francaise);
}

// Builds a fresh dialog owned by the caller. Any name other than "apropos" gives the settings
// dialog.
std::unique_ptr<QDialog> TstLangues::Boite(const QString &nom)
{
    if (nom == QLatin1String("apropos"))
        return std::make_unique<TFrmAPropos>();
    // Static so that the empty folder outlives each dialog opened on it; a local one would be
    // deleted on return, while the dialog still holds its path.
    static QTemporaryDir vide;
    return std::make_unique<TDiaporama>(QFile::encodeName(vide.path()));
}

void TstLangues::textes_data()
{
    QTest::addColumn<QString>("boite");
    QTest::addColumn<QString>("controle");
    QTest::addColumn<QString>("francais");
    QTest::addColumn<QString>("anglais");
    QTest::newRow("cadre") << "diaporama"
                           << "GroupBox1"
                           << " Paramètres de la présentation "
                           << " Presentation settings ";
    QTest::newRow("durée") << "diaporama"
                           << "legende1"
                           << "Durée de l'affichage:"
                           << "Display time:";
    QTest::newRow("case") << "diaporama"
                          << "iChxProcPuissant"
                          << "&Machine rapide"
                          << "&Fast machine";
    QTest::newRow("lancer") << "diaporama"
                            << "iBbtLancer"
                            << "&Lancer"
                            << "&Start";
    QTest::newRow("quitter") << "diaporama"
                             << "iBbtQuitter"
                             << "&Quitter"
                             << "&Quit";
    // No control name: the window title itself is compared.
    QTest::newRow("version") << "apropos"
                             << ""
                             << "A propos de Pivorelle"
                             << "About Pivorelle";
}

void TstLangues::textes()
{
    QFETCH(QString, boite);
    QFETCH(QString, controle);
    QFETCH(QString, francais);
    QFETCH(QString, anglais);
    const auto b = Boite(boite);
    QString texte = b->windowTitle();
    // The title is the default, replaced only when a control is named and found. The isEmpty()
    // test matters because a search with an empty name can still match some child.
    if (auto *c = b->findChild<QWidget *>(controle); c && !controle.isEmpty()) {
        // A row may name a group box, a label or a button. Any other kind of widget would make the
        // last cast null and crash the test.
        if (auto *g = qobject_cast<QGroupBox *>(c))
            texte = g->title();
        else if (auto *l = qobject_cast<QLabel *>(c))
            texte = l->text();
        else
            texte = qobject_cast<QAbstractButton *>(c)->text();
    }
    // The fetched string anglais hides the member function of the same name, hence this->.
    QCOMPARE(texte, this->anglais() ? anglais : francais);
}

void TstLangues::legendesTiennent_data()
{
    QTest::addColumn<QString>("boite");
    QTest::addColumn<QSize>("taille"); // celle des formulaires, dans les deux langues
    QTest::newRow("réglages") << "diaporama" << QSize(252, 268);
    QTest::newRow("a propos") << "apropos" << QSize(322, 294);
}

void TstLangues::legendesTiennent()
{
    QFETCH(QString, boite);
    QFETCH(QSize, taille);
    const auto b = Boite(boite);
    // Sizes and font metrics are read only once the window is really on screen.
    b->show();
    QVERIFY(QTest::qWaitForWindowExposed(b.get()));
    QCOMPARE(b->size(), taille);
    int vus = 0;
    for (QWidget *c : b->findChildren<QWidget *>()) {
        QString texte;
        // Starts from the full width of the control; buttons then subtract what their icon or
        // check mark takes up.
        int place = c->width();
        if (auto *g = qobject_cast<QGroupBox *>(c)) {
            texte = g->title();
        } else if (auto *l = qobject_cast<QLabel *>(c)) {
            texte = l->text();
        } else if (auto *bouton = qobject_cast<QAbstractButton *>(c)) {
            // The ampersand marks the shortcut letter and is not drawn, so it must not count in
            // the measured width.
            texte = bouton->text().remove(QLatin1Char('&'));
            // The icon and a 4 pixel gap come off the room for text: a 75 pixel button with a 16
            // pixel icon keeps 55.
            if (!bouton->icon().isNull())
                place -= bouton->iconSize().width() + 4;
            if (qobject_cast<QCheckBox *>(c))
                place -= c->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) +
                         c->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, c);
        }
        // Controls without a caption, such as input fields, have nothing to measure and are not
        // counted.
        if (texte.isEmpty())
            continue;
        ++vus;
        const int largeur = c->fontMetrics().horizontalAdvance(texte);
        // A caption exactly as wide as its room still passes.
        if (largeur > place)
            QFAIL(qPrintable(QStringLiteral("« %1 » (%2) : %3 pixels pour %4")
                                 .arg(texte, c->objectName())
                                 .arg(largeur)
                                 .arg(place)));
    }
    // Guards against an empty success: if the search found no captions, the loop would pass
    // without checking anything.
    QVERIFY(vus >= 5);
}

// Le menu d'une boîte numérique : ses commandes viennent de Qt, dans la langue du programme.
void TstLangues::textesDeQt()
{
    QSpinBox boite;
    // createStandardContextMenu() hands ownership to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(boite.findChild<QLineEdit *>()->createStandardContextMenu());
    QStringList commandes;
    // An action text may read "&Undo", a tab, then the shortcut; section 0 keeps "&Undo".
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            commandes << a->text().section(QLatin1Char('\t'), 0, 0); // sans le raccourci
    QVERIFY(!commandes.isEmpty());
    // With no translation loaded, translate() returns its source text, which is exactly what the
    // English branch expects.
    const QString monter = QCoreApplication::translate("QAbstractSpinBox", "&Step up");
    if (anglais()) {
        QCOMPARE(commandes.first(), QStringLiteral("&Undo"));
        QCOMPARE(monter, QStringLiteral("&Step up"));
    } else {
        QCOMPARE(commandes.first(), QStringLiteral("&Annuler"));
        QVERIFY2(commandes.contains(QStringLiteral("Co&uper")), qPrintable(commandes.join(' ')));
        // Only a difference from the source text is required, so the test does not depend on Qt's
        // exact French wording.
        QVERIFY(monter != QStringLiteral("&Step up"));
    }
}

void TstLangues::dateDeLegende_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("francais");
    QTest::addColumn<QString>("anglais"); // celui de la locale en_US
    // L'heure écrite d'une prise de vue, sans fuseau : telle quelle dans les deux langues.
    QTest::newRow("le matin") << QDateTime(QDate(2023, 1, 1), QTime(5, 0), Qt::UTC)
                              << "01/01/2023 05:00"
                              << "1/1/23 5:00 AM";
    // The seconds are dropped: 18:42:05 is shown as 18:42 or 6:42 PM.
    QTest::newRow("l'après-midi") << QDateTime(QDate(2024, 7, 14), QTime(18, 42, 5), Qt::UTC)
                                  << "14/07/2024 18:42"
                                  << "7/14/24 6:42 PM";
}

// La date de la légende suit la langue : le format français, ou celui de la locale anglaise.
void TstLangues::dateDeLegende()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, francais);
    QFETCH(QString, anglais);
    QCOMPARE(TexteLegende("/a/photo.jpg", date),
             QStringLiteral("photo.jpg  ·  ") + (this->anglais() ? anglais : francais));
}

// L'aide : la française des sources, ou l'anglaise, sans reste de l'autre langue.
void TstLangues::aide()
{
    const QString texte = TexteAide();
    // Each opening line is compared with the language flag, so the right one must be present and
    // the other absent.
    QCOMPARE(texte.startsWith(QStringLiteral("Usage: pivorelle [OPTION]... [FOLDER]\n")),
             anglais());
    QCOMPARE(texte.startsWith(QStringLiteral("Utilisation : pivorelle [OPTION]... [DOSSIER]\n")),
             !anglais());
    if (anglais())
        for (const char *francais : {"affiche", "image", "écran", "DOSSIER"})
            QVERIFY2(!texte.contains(QLatin1String(francais)), francais);
}

// « Aide » ouvre le mode d'emploi de la langue du programme, copié à côté du programme ;
// chaque texte qui en parle le nomme : la description du bouton, « A propos », le message
// quand l'éditeur manque.
void TstLangues::modeDEmploi()
{
    const QString nom = ModeDEmploi();
    QCOMPARE(nom, anglais() ? QStringLiteral("ReadMe.txt") : QStringLiteral("LisezMoi.txt"));
    // The folder macro must expand to a string literal, since it is joined to "/" at compile time.
    QVERIFY(QFile::exists(QStringLiteral(DOSSIER_DU_PROGRAMME "/") + nom));

    const auto reglages = Boite(QStringLiteral("diaporama"));
    const auto apropos = Boite(QStringLiteral("apropos"));
    QStringList textes{
        reglages->findChild<QWidget *>(QStringLiteral("BitBtn1"))->accessibleDescription(),
        apropos->findChild<QLabel *>(QStringLiteral("Label4"))->text()};
    // With PATH reduced to an empty folder no editor can be found there, so the click has to
    // produce the message.
    QTemporaryDir sansEditeur;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(sansEditeur.path()));
    // The lambda writes to a local list by reference, so it must be removed before this function
    // returns.
    Plateforme::Intercepte([&](Plateforme::Boite, const QString &t) { textes << t; });
    // The cast is valid because Boite() builds a TDiaporama for this name.
    static_cast<TDiaporama *>(reglages.get())->BitBtn1Click();
    Plateforme::Intercepte(nullptr);
    // The interception and PATH are restored before the checks, because a failing QCOMPARE returns
    // at once and would leave both altered for the following tests.
    qputenv("PATH", path);
    // Two texts read from the dialogs plus exactly one intercepted message.
    QCOMPARE(textes.size(), 3);
    for (const QString &texte : textes)
        QVERIFY2(texte.contains(nom), qPrintable(texte));
}

// Written out instead of QTEST_MAIN because the language must be installed between creating the
// application and running the first test. The exit code is qExec's, zero when everything passes.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Plateforme::InstalleLangue(application);
    TstLangues essai;
    return QTest::qExec(&essai, argc, argv);
}

#include "tst_langues.moc"
