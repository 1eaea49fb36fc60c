#pragma once

#include <QIODevice>
#include <QImage>

namespace Bitmap {

struct EspaceCouleurs; // entete.h

// Décode un bitmap Windows ou OS/2 lu d'un trait depuis la source, en
// QImage::Format_RGB32 opaque dont chaque pixel est écrit ; une image nulle s'il est refusé
// (en-tête inconnu ou suspect, image trop grande, données qui manquent). Avec alpha, un
// bitmap de 16 ou 32 bits dont un masque d'alpha (ou, en 32 bits sans masques, l'octet
// haut) n'est ni partout nul ni partout plein vient en QImage::Format_ARGB32, non
// prémultiplié, aux mêmes couleurs.
// espace, s'il est donné, reçoit ce que l'en-tête dit des couleurs.
QImage Decode(QIODevice &source, bool alpha = false, EspaceCouleurs *espace = nullptr);

// Une image de ce format de 32 bits aux pixels non écrits, nulle si la mémoire manque ; les
// grandes sont logées en pages de 2 Mio.
QImage ImageVierge(int largeur, int hauteur, QImage::Format format = QImage::Format_RGB32);

} // namespace Bitmap
