#pragma once

#include <QWindow>

struct wl_event_queue;
struct zwp_idle_inhibit_manager_v1;
struct zwp_idle_inhibitor_v1;

namespace Plateforme {

// L'inactivité suspendue par le compositeur Wayland tant que la surface d'une fenêtre est
// montrée (zwp_idle_inhibit_manager_v1, le seul moyen que respectent wlroots, sway, labwc) ;
// rien hors de Wayland ou chez un compositeur sans ce protocole.
class TEveilWayland
{
public:
    TEveilWayland() = default;
    TEveilWayland(const TEveilWayland &) = delete;
    TEveilWayland &operator=(const TEveilWayland &) = delete;
    ~TEveilWayland();

    void Pose(QWindow *fenetre); // la fenêtre est montrée
    void Leve();

private:
    bool Gestionnaire(); // le protocole du compositeur, cherché une fois

    bool cherche = false;
    wl_event_queue *file = nullptr;
    zwp_idle_inhibit_manager_v1 *gestionnaire = nullptr;
    zwp_idle_inhibitor_v1 *inhibiteur = nullptr;
};

} // namespace Plateforme
