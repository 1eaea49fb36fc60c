/*
 * Probes the X and Wayland display servers by opening a connection to each candidate and dropping
 * it at once, then turns a failure into a translated sentence. The settings are gathered into one
 * TDemandeEcran, and EcranManquant chooses the probes from its plugin list. Each probe returns an
 * empty string for success, so the first empty result ends the search. No connection is kept, so
 * the answer only describes the moment of the probe.
 */
#include "serveur.h"

#include "langue.h"
#include "noms.h"

#include <QByteArrayList>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace Plateforme {
namespace {

QString Local(const QByteArray &octets)
{
    return NomEnTexte(octets);
}

// Ce que le greffon de X n'a pas trouvé, vide s'il l'a trouvé.
QString FauteX(const TDemandeEcran &d)
{
    // xcb_connect returns an object even when it fails, so the error is read from it and it is
    // disconnected in both cases. A null name makes xcb read DISPLAY itself.
    xcb_connection_t *connexion =
        xcb_connect(d.ecranX.isEmpty() ? nullptr : d.ecranX.constData(), nullptr);
    const bool joint = xcb_connection_has_error(connexion) == 0;
    xcb_disconnect(connexion);
    if (joint)
        return {};
    if (d.ecranX.isEmpty())
        return Traduit("Ecran", "aucun écran n'est nommé (DISPLAY est vide)");
    return Traduit("Ecran", "l'écran « %1 » (%2) ne répond pas")
        .arg(Local(d.ecranX), d.parOption ? QStringLiteral("-display") : QStringLiteral("DISPLAY"));
}

bool PriseJointe(const QByteArray &chemin)
{
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    // The strict bound keeps room for the final null byte, which the copy below takes along with
    // the path through size() + 1.
    if (size_t(chemin.size()) >= sizeof adresse.sun_path)
        return false;
    std::memcpy(adresse.sun_path, chemin.constData(), chemin.size() + 1);
    const int prise = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool jointe =
        prise >= 0 && connect(prise, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) == 0;
    if (prise >= 0)
        close(prise);
    return jointe;
}

// Comme le client Wayland : WAYLAND_DISPLAY (« wayland-0 » par défaut) dans XDG_RUNTIME_DIR.
QString FauteWayland(const TDemandeEcran &d)
{
    const QByteArray nom = d.wayland.isEmpty() ? QByteArrayLiteral("wayland-0") : d.wayland;
    const bool relatif = !nom.startsWith('/');
    if (relatif && d.execution.isEmpty()) {
        if (d.wayland.isEmpty())
            return Traduit("Ecran", "aucun écran Wayland n'est nommé (WAYLAND_DISPLAY est vide)");
        return Traduit("Ecran", "l'écran Wayland « %1 » (WAYLAND_DISPLAY) est introuvable : "
                                "XDG_RUNTIME_DIR est vide")
            .arg(Local(nom));
    }
    // With "wayland-1" and "/run/user/1000" the socket tried is "/run/user/1000/wayland-1"; an
    // absolute name is used as it stands and needs no XDG_RUNTIME_DIR.
    if (PriseJointe(relatif ? d.execution + '/' + nom : nom))
        return {};
    if (d.wayland.isEmpty())
        return Traduit("Ecran", "aucun écran Wayland n'est nommé (WAYLAND_DISPLAY est vide)");
    return Traduit("Ecran", "l'écran Wayland « %1 » (WAYLAND_DISPLAY) ne répond pas")
        .arg(Local(nom));
}

// Sans greffon nommé, Qt essaie X puis Wayland : on parle de celui qui est nommé, des deux
// s'ils le sont, et de X (le premier essayé) quand aucun ne l'est.
QString FauteXPuisWayland(const TDemandeEcran &d)
{
    const QString x = FauteX(d);
    if (x.isEmpty())
        return {};
    const QString wayland = FauteWayland(d);
    if (wayland.isEmpty())
        return {};
    // This test comes first so that X is reported when neither display is named.
    if (d.wayland.isEmpty())
        return x;
    if (d.ecranX.isEmpty())
        return wayland;
    return Traduit("Ecran", "ni l'écran « %1 » (%2) ni l'écran Wayland « %3 » (WAYLAND_DISPLAY) "
                            "ne répondent")
        .arg(Local(d.ecranX), d.parOption ? QStringLiteral("-display") : QStringLiteral("DISPLAY"),
             Local(d.wayland));
}

} // namespace

TDemandeEcran TDemandeEcran::DeLEnvironnement(const char *greffon, const char *ecranX,
                                              bool parOption)
{
    // The values follow the field order of TDemandeEcran. Only a null pointer falls back to the
    // environment; an empty string is kept as given.
    return {greffon ? QByteArray(greffon) : qgetenv("QT_QPA_PLATFORM"),
            ecranX ? QByteArray(ecranX) : qgetenv("DISPLAY"), parOption, qgetenv("WAYLAND_DISPLAY"),
            qgetenv("XDG_RUNTIME_DIR")};
}

QString EcranManquant(const TDemandeEcran &demande)
{
    if (demande.greffon.isEmpty())
        return FauteXPuisWayland(demande);
    // Le premier greffon de la liste qui manque son serveur est celui que l'on nomme.
    QString premiere;
    for (const QByteArray &essai : demande.greffon.split(';')) {
        // Settings after the colon are dropped, and a name such as "wayland-egl" still counts as
        // Wayland. Any other plugin gives an empty fault, which ends the loop as a success.
        const QByteArray nom = essai.split(':').value(0);
        const QString faute = nom == "xcb"                ? FauteX(demande)
                              : nom.startsWith("wayland") ? FauteWayland(demande)
                                                          : QString();
        if (faute.isEmpty())
            return {};
        if (premiere.isEmpty())
            premiere = faute;
    }
    return premiere;
}

} // namespace Plateforme
