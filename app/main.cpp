#include "app/demarrage.h"
#include "app/diaporama.h"
#include "app/ligne.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

int Faute(const QString &message)
{
    std::fprintf(stderr, "pivorelle : %s\nEssayez « pivorelle --help ».\n",
                 message.toLocal8Bit().constData());
    return 2;
}

// La valeur d'une option de Qt (« -platform xcb », ou avec deux tirets), nulle sans elle.
const char *OptionDeQt(int argc, char **argv, const char *nom)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const char *a = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
        if (std::strcmp(a, nom) == 0)
            return argv[i + 1];
    }
    return nullptr;
}

bool XJoignable(const char *ecran)
{
    xcb_connection_t *connexion = xcb_connect(ecran, nullptr);
    const bool joint = xcb_connection_has_error(connexion) == 0;
    xcb_disconnect(connexion);
    return joint;
}

// Comme le client Wayland : WAYLAND_DISPLAY (« wayland-0 » par défaut) dans XDG_RUNTIME_DIR.
bool WaylandJoignable()
{
    const char *nom = std::getenv("WAYLAND_DISPLAY");
    const char *dossier = std::getenv("XDG_RUNTIME_DIR");
    std::string chemin = nom && *nom ? nom : "wayland-0";
    if (chemin[0] != '/') {
        if (!dossier || !*dossier)
            return false;
        chemin = std::string(dossier) + '/' + chemin;
    }
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    if (chemin.size() >= sizeof adresse.sun_path)
        return false;
    std::memcpy(adresse.sun_path, chemin.c_str(), chemin.size() + 1);
    const int prise = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool jointe =
        prise >= 0 && connect(prise, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) == 0;
    if (prise >= 0)
        close(prise);
    return jointe;
}

// Qt finirait par un abandon, en anglais, faute d'écran : on le dit avant lui. Seuls X et
// Wayland demandent un serveur ; un autre greffon (offscreen, vnc…) se juge lui-même.
bool EcranJoignable(int argc, char **argv, const char *ecran)
{
    const char *greffon = OptionDeQt(argc, argv, "-platform");
    if (!greffon)
        greffon = std::getenv("QT_QPA_PLATFORM");
    if (!greffon || !*greffon)
        return XJoignable(ecran) || WaylandJoignable();
    // Une liste « wayland;xcb », chacun suivi au besoin de ses réglages (« xcb:… »).
    for (const QByteArray &essai : QByteArray(greffon).split(';')) {
        const QByteArray nom = essai.split(':').value(0);
        if (nom == "xcb"                ? XJoignable(ecran)
            : nom.startsWith("wayland") ? WaylandJoignable()
                                        : true)
            return true;
    }
    return false;
}

int SansEcran(const char *ecran, bool parOption)
{
    const QString quoi =
        ecran && *ecran
            ? QStringLiteral("l'écran « %1 » (%2) ne répond pas")
                  .arg(QString::fromLocal8Bit(ecran),
                       parOption ? QStringLiteral("-display") : QStringLiteral("DISPLAY"))
            : QStringLiteral("aucun écran n'est nommé (DISPLAY est vide)");
    std::fprintf(stderr,
                 "pivorelle : %s ; le diaporama demande un écran. --list, --help et --version "
                 "s'en passent.\n",
                 quoi.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Les modes sans fenêtre d'abord : ils ne demandent pas d'écran.
    const TLigne avant = AnalyseLigne(argc, argv);
    switch (avant.mode) {
    case TLigne::Aide:
        std::fputs(TexteAide().toLocal8Bit().constData(), stdout);
        return 0;
    case TLigne::Version:
        std::puts("Pivorelle 1.0");
        return 0;
    case TLigne::Liste:
        return ExecuteListe(avant.Dossier, avant.Options.TousFormats, avant.Nul);
    case TLigne::Faute:
        if (!avant.PeutEtreDeQt)
            return Faute(avant.Message);
        break;
    default:
        break;
    }

    const char *option = OptionDeQt(argc, argv, "-display");
    const char *ecran = option ? option : std::getenv("DISPLAY");
    if (!EcranJoignable(argc, argv, ecran))
        return SansEcran(ecran, option != nullptr);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pivorelle"));
    // Qt a retiré ses propres options : reste la ligne du programme.
    const TLigne ligne = AnalyseLigne(argc, argv);
    if (ligne.mode == TLigne::Faute)
        return Faute(ligne.Message);

    TFenetres fenetres(ligne.Dossier, ligne.Options);
    fenetres.Diaporama->show();
    application.exec();
    return 0;
}
