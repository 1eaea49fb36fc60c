#pragma once

class QWidget;

namespace Plateforme {

// Le greffon d'affichage de Qt parle à un compositeur Wayland : une fenêtre n'y choisit pas
// sa place.
bool SessionWayland();
// Un serveur X dans une session Wayland (XWayland) : weston y garde à l'écran l'image d'une
// fenêtre cachée.
bool SousXWayland();

// Sous Wayland, la boîte fille s'ouvre sur sa mère (fenêtre passagère) ; ailleurs, rien ne
// change.
void OuvreSur(QWidget &fille, QWidget &mere);

} // namespace Plateforme
