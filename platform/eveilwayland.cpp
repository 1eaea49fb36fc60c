/*
 * Holds a Wayland idle inhibitor on one window surface at a time. Pose looks for the compositor's
 * manager on first need, through a private event queue, then creates the inhibitor. Leve destroys
 * it, and the destructor calls Leve before it releases the manager and then the queue they were
 * attached to. Outside Wayland, or when no manager was announced, Pose creates nothing.
 */
#include "eveilwayland.h"

#include <QGuiApplication>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include "idle-inhibit-unstable-v1-client-protocol.h"

namespace Plateforme {
namespace {

wl_display *Affichage()
{
    if (!qGuiApp || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    QPlatformNativeInterface *natif = QGuiApplication::platformNativeInterface();
    return natif ? static_cast<wl_display *>(natif->nativeResourceForIntegration("wl_display"))
                 : nullptr;
}

void Annonce(void *donnees, wl_registry *registre, uint32_t nom, const char *interface, uint32_t)
{
    // donnees is the address of the gestionnaire field, which stays null when no announced
    // interface has this name.
    if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        *static_cast<zwp_idle_inhibit_manager_v1 **>(donnees) =
            static_cast<zwp_idle_inhibit_manager_v1 *>(
                wl_registry_bind(registre, nom, &zwp_idle_inhibit_manager_v1_interface, 1));
}

void Retrait(void *, wl_registry *, uint32_t) {}

const wl_registry_listener Ecoute = {Annonce, Retrait};

} // namespace

TEveilWayland::~TEveilWayland()
{
    Leve();
    if (gestionnaire)
        zwp_idle_inhibit_manager_v1_destroy(gestionnaire);
    if (file)
        wl_event_queue_destroy(file);
}

// Le registre est lu sur une file à nous : les événements de Qt restent sur la sienne.
bool TEveilWayland::Gestionnaire()
{
    // A fruitless search is remembered too: later calls return false without another round trip.
    // Without a display cherche stays false, so the search can still happen later.
    if (cherche)
        return gestionnaire;
    wl_display *affichage = Affichage();
    if (!affichage)
        return false;
    cherche = true;
    file = wl_display_create_queue(affichage);
    auto *enveloppe = static_cast<wl_display *>(wl_proxy_create_wrapper(affichage));
    // The registry made from the wrapper, and the manager bound from that registry, inherit this
    // queue; the display itself keeps its own.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(enveloppe), file);
    wl_registry *registre = wl_display_get_registry(enveloppe);
    wl_proxy_wrapper_destroy(enveloppe);
    wl_registry_add_listener(registre, &Ecoute, &gestionnaire);
    // Blocks until the compositor has answered, so Annonce has already run when gestionnaire is
    // read below.
    wl_display_roundtrip_queue(affichage, file);
    wl_registry_destroy(registre);
    return gestionnaire;
}

void TEveilWayland::Pose(QWindow *fenetre)
{
    // A second call without Leve in between keeps the first inhibitor, even for another window.
    if (inhibiteur || !fenetre || !Gestionnaire())
        return;
    auto *surface = static_cast<wl_surface *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", fenetre));
    if (!surface)
        return;
    inhibiteur = zwp_idle_inhibit_manager_v1_create_inhibitor(gestionnaire, surface);
    wl_display_flush(Affichage());
}

void TEveilWayland::Leve()
{
    if (!inhibiteur)
        return;
    zwp_idle_inhibitor_v1_destroy(inhibiteur);
    inhibiteur = nullptr;
    if (wl_display *affichage = Affichage())
        wl_display_flush(affichage);
}

} // namespace Plateforme
