#pragma once

#include <QImage>
#include <QPoint>
#include <optional>

// Une image d'essai dont aucun pixel n'a la couleur du fond de fenêtre : on y
// distingue d'un coup d'œil (ou de programme) ce qui est dévoilé de ce qui ne l'est pas.
QImage Mire(int largeur, int hauteur);

// Le premier pixel (ligne par ligne) où deux images diffèrent, tailles comprises ;
// rien quand elles sont égales.
std::optional<QPoint> PremierEcart(const QImage &a, const QImage &b);

// Vrai si l'image d'affichage montre le coin haut gauche de la photo, en entier.
bool MontreLaPhoto(const QImage &affichage, const QImage &photo);
