#pragma once

// Le serveur d'affichage, joint avant que Qt ne démarre : sans lui, Qt finirait par un
// abandon, en anglais.
namespace Plateforme {

// Vrai si l'un des greffons d'affichage que Qt essaiera trouve son serveur : le greffon
// nommé (liste « wayland;xcb », chacun suivi au besoin de ses réglages), ou, sans nom, X puis
// Wayland. Seuls X (sur l'écran nommé, nul : DISPLAY) et Wayland demandent un serveur ; un
// autre greffon (offscreen, vnc…) se juge lui-même.
bool EcranJoignable(const char *greffon, const char *ecran);

} // namespace Plateforme
