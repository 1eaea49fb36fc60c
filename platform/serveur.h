#pragma once

#include <QByteArray>
#include <QString>

// Le serveur d'affichage, joint avant que Qt ne démarre : sans lui, Qt finirait par un
// abandon, en anglais.
namespace Plateforme {

// Ce que Qt essaiera de joindre, lu avant lui sur la ligne et dans l'environnement.
struct TDemandeEcran
{
    // Le greffon nommé (-platform ou QT_QPA_PLATFORM), une liste « wayland;xcb », chacun
    // suivi au besoin de ses réglages ; vide : X puis Wayland.
    QByteArray greffon;
    QByteArray ecranX;      // -display ou DISPLAY
    bool parOption = false; // l'écran X vient de -display
    QByteArray wayland;     // WAYLAND_DISPLAY (« wayland-0 » quand il est vide)
    QByteArray execution;   // XDG_RUNTIME_DIR, où se trouve une prise Wayland relative

    static TDemandeEcran DeLEnvironnement(const char *greffon, const char *ecranX, bool parOption);
};

// Vide si l'un des greffons essayés trouve son serveur ; sinon ce qui manque, en français,
// en nommant la variable (ou l'option) qu'il faut voir. Seuls X et Wayland demandent un
// serveur ; un autre greffon (offscreen, vnc…) se juge lui-même.
QString EcranManquant(const TDemandeEcran &demande);

} // namespace Plateforme
