// Le serveur d'affichage jugé avant Qt : ce que dit le programme quand aucun des greffons
// essayés ne trouve le sien, selon ce qui est nommé (X, Wayland) et ce qui répond. Les prises
// Wayland sont de vraies prises Unix : vivante (elle écoute), morte (plus personne derrière),
// absente.
#include "platform/serveur.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Plateforme::TDemandeEcran;

namespace {

// The table carries these values as int, and manquant() casts them back. Absente creates nothing
// on disk, Morte leaves a socket file with no listener, and Vivante keeps a listener open.
enum TPrise { Absente, Morte, Vivante };

// Une prise à ce chemin ; vivante, elle écoute tant que le descripteur rendu reste ouvert.
int Prise(const QByteArray &chemin, TPrise etat)
{
    // Returning before the path is used lets rows leave "prise" empty: the path is then just the
    // folder and a slash, and nothing is bound to it.
    if (etat == Absente)
        return -1;
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    // The extra byte copies the terminating NUL that constData() guarantees.
    std::memcpy(adresse.sun_path, chemin.constData(), chemin.size() + 1);
    const int prise = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind() creates the file and listen() is enough for a client's connect to succeed: the kernel
    // queues the connection, so no accept() is needed. A failure stops the whole run, since the
    // row would otherwise judge the wrong state.
    if (bind(prise, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) != 0 ||
        listen(prise, 4) != 0)
        qFatal("prise %s : %s", chemin.constData(), strerror(errno));
    // The caller now owns the descriptor and must close it; the other states give -1, so there is
    // nothing to close.
    if (etat == Vivante)
        return prise;
    close(prise); // le fichier reste, personne n'écoute plus : connect est refusé
    return -1;
}

} // namespace

class TstServeur : public QObject
{
    Q_OBJECT
private slots:
    void manquant_data();
    void manquant();
};

void TstServeur::manquant_data()
{
    QTest::addColumn<QByteArray>("greffon");
    QTest::addColumn<QByteArray>("ecranX");
    QTest::addColumn<bool>("parOption");
    QTest::addColumn<QByteArray>("wayland"); // « @ » : le dossier d'exécution, en absolu
    QTest::addColumn<bool>("execution");     // XDG_RUNTIME_DIR posé
    QTest::addColumn<QByteArray>("prise");   // la prise dans le dossier d'exécution
    QTest::addColumn<int>("etat");
    // An empty message means that no display is missing.
    QTest::addColumn<QString>("message");

    const QString xVide = QStringLiteral("aucun écran n'est nommé (DISPLAY est vide)");
    const QString xMort = QStringLiteral("l'écran « :4711 » (DISPLAY) ne répond pas");
    // Shared by a socket file with no listener and by a file that doesn't exist: both are expected
    // to read as "does not answer".
    const QString wMort = QStringLiteral("l'écran Wayland « wayland-9 » (WAYLAND_DISPLAY) ne "
                                         "répond pas");
    const QString wVide =
        QStringLiteral("aucun écran Wayland n'est nommé (WAYLAND_DISPLAY est vide)");
    // Used both as the WAYLAND_DISPLAY value and as the file name, so that a relative name
    // resolves to the socket made for the row.
    const QByteArray w9 = "wayland-9";

    // Sans greffon nommé, Qt essaie X puis Wayland.
    QTest::newRow("rien de nommé") << QByteArray() << QByteArray() << false << QByteArray() << true
                                   << QByteArray() << int(Absente) << xVide;
    // This holds only while no X server answers on display 4711 of the machine running the test.
    QTest::newRow("DISPLAY mort") << QByteArray() << QByteArray(":4711") << false << QByteArray()
                                  << true << QByteArray() << int(Absente) << xMort;
    QTest::newRow("-display mort")
        << QByteArray() << QByteArray(":4712") << true << QByteArray() << true << QByteArray()
        << int(Absente) << QStringLiteral("l'écran « :4712 » (-display) ne répond pas");
    QTest::newRow("WAYLAND_DISPLAY mort, sans DISPLAY")
        << QByteArray() << QByteArray() << false << w9 << true << w9 << int(Morte) << wMort;
    QTest::newRow("WAYLAND_DISPLAY sans prise, sans DISPLAY")
        << QByteArray() << QByteArray() << false << w9 << true << QByteArray() << int(Absente)
        << wMort;
    QTest::newRow("les deux morts")
        << QByteArray() << QByteArray(":4711") << false << w9 << true << w9 << int(Morte)
        << QStringLiteral("ni l'écran « :4711 » (DISPLAY) ni l'écran Wayland « wayland-9 » "
                          "(WAYLAND_DISPLAY) ne répondent");
    QTest::newRow("les deux morts, -display")
        << QByteArray() << QByteArray(":4712") << true << w9 << true << w9 << int(Morte)
        << QStringLiteral("ni l'écran « :4712 » (-display) ni l'écran Wayland « wayland-9 » "
                          "(WAYLAND_DISPLAY) ne répondent");
    // A live socket is there, but under a name nobody gave: without WAYLAND_DISPLAY only wayland-0
    // may be tried, so wayland-9 must not rescue the dead X display.
    QTest::newRow("DISPLAY mort, sans WAYLAND_DISPLAY ni wayland-0")
        << QByteArray() << QByteArray(":4711") << false << QByteArray() << true << w9
        << int(Vivante) << xMort;
    QTest::newRow("Wayland seul, vivant")
        << QByteArray() << QByteArray() << false << w9 << true << w9 << int(Vivante) << QString();
    QTest::newRow("DISPLAY mort, Wayland vivant") << QByteArray() << QByteArray(":4711") << false
                                                  << w9 << true << w9 << int(Vivante) << QString();
    QTest::newRow("wayland-0 vivant, sans WAYLAND_DISPLAY")
        << QByteArray() << QByteArray() << false << QByteArray() << true << QByteArray("wayland-0")
        << int(Vivante) << QString();
    // "@/wayland-9" becomes a full path while the runtime folder is passed empty, which shows that
    // an absolute name doesn't depend on it.
    QTest::newRow("chemin absolu vivant, sans XDG_RUNTIME_DIR")
        << QByteArray() << QByteArray() << false << QByteArray("@/wayland-9") << false << w9
        << int(Vivante) << QString();
    QTest::newRow("chemin absolu mort")
        << QByteArray() << QByteArray() << false << QByteArray("@/wayland-9") << false << w9
        << int(Morte)
        << QStringLiteral("l'écran Wayland « @/wayland-9 » (WAYLAND_DISPLAY) ne répond pas");

    // Un greffon nommé : seul son serveur compte ; d'une liste, le premier qui manque.
    QTest::newRow("xcb, Wayland vivant")
        << QByteArray("xcb") << QByteArray() << false << w9 << true << w9 << int(Vivante) << xVide;
    // Same inputs as the first row except for the plugin; naming it moves the complaint from
    // DISPLAY to WAYLAND_DISPLAY.
    QTest::newRow("wayland, sans WAYLAND_DISPLAY")
        << QByteArray("wayland") << QByteArray() << false << QByteArray() << true << QByteArray()
        << int(Absente) << wVide;
    QTest::newRow("wayland, mort, X nommé") << QByteArray("wayland") << QByteArray(":4711") << false
                                            << w9 << true << w9 << int(Morte) << wMort;
    // A relative name can't be resolved without the runtime folder, hence a message of its own
    // rather than "does not answer".
    QTest::newRow("wayland, sans XDG_RUNTIME_DIR")
        << QByteArray("wayland") << QByteArray() << false << w9 << false << QByteArray()
        << int(Absente)
        << QStringLiteral("l'écran Wayland « wayland-9 » (WAYLAND_DISPLAY) est introuvable : "
                          "XDG_RUNTIME_DIR est vide");
    QTest::newRow("wayland-egl, vivant") << QByteArray("wayland-egl") << QByteArray() << false << w9
                                         << true << w9 << int(Vivante) << QString();
    // Both displays are dead, yet only Wayland is reported because it comes first in the list; the
    // "neither... nor" wording belongs to the case where no plugin is named.
    QTest::newRow("wayland;xcb, les deux morts")
        << QByteArray("wayland;xcb") << QByteArray(":4711") << false << w9 << true << w9
        << int(Morte) << wMort;
    // What follows the colon is a plugin setting, not part of its name. The dead X display goes
    // unreported because the next plugin in the list has a live one.
    QTest::newRow("xcb:réglage;wayland, Wayland vivant")
        << QByteArray("xcb:nograb;wayland") << QByteArray(":4711") << false << w9 << true << w9
        << int(Vivante) << QString();
    // This plugin needs no display server, so two dead displays still give an empty message.
    QTest::newRow("offscreen") << QByteArray("offscreen") << QByteArray(":4711") << false << w9
                               << true << QByteArray() << int(Absente) << QString();
}

// Runs once per row: builds the socket in a fresh folder, passes the request as plain values
// rather than through the environment, then compares the returned text.
void TstServeur::manquant()
{
    QFETCH(QByteArray, greffon);
    QFETCH(QByteArray, ecranX);
    QFETCH(bool, parOption);
    QFETCH(QByteArray, wayland);
    QFETCH(bool, execution);
    QFETCH(QByteArray, prise);
    QFETCH(int, etat);
    QFETCH(QString, message);

    QTemporaryDir dossier;
    const QByteArray chemin = QFile::encodeName(dossier.path());
    const int ecoute = Prise(chemin + '/' + prise, TPrise(etat));
    // The text is taken by value, so replace() works on a copy; only the "chemin absolu mort"
    // message holds an "@".
    auto dansLeDossier = [&](QString texte) { return texte.replace('@', dossier.path()); };
    // QFETCH made a local copy, so the row's data stays intact. This must come before the request
    // is built from it.
    wayland.replace('@', chemin);
    const TDemandeEcran demande{greffon, ecranX, parOption, wayland,
                                execution ? chemin : QByteArray()};
    const QString vu = Plateforme::EcranManquant(demande);
    // The listener has to stay open during the call above, and is closed before QCOMPARE because a
    // failed comparison returns at once and would leak the descriptor.
    if (ecoute >= 0)
        close(ecoute);
    QCOMPARE(vu, dansLeDossier(message));
}

// The guiless main creates a QCoreApplication, so the test itself runs without any display. The
// .moc include is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TstServeur)
#include "tst_serveur.moc"
