#include "serveur.h"

#include <QByteArrayList>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace Plateforme {
namespace {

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

} // namespace

bool EcranJoignable(const char *greffon, const char *ecran)
{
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

} // namespace Plateforme
