#pragma once

#include "images/flux.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>

// Les contrôles de structure faits avant tout décodage, sur le fichier parcouru en avant :
// certains lecteurs de Qt disent réussir sur un fichier tronqué et comblent le manque, ou
// composent une animation sur une mémoire qu'ils n'ont pas effacée.
namespace Photos {

// Vrai si le JPEG va, segment par segment et jusqu'au bout de ses données codées, jusqu'à
// son marqueur de fin. Une vignette EXIF est dans son segment APP1 : sa fin est sautée avec.
bool JpegComplet(TFlux &flux);

// La première image d'une animation, mise à part : un fichier d'une seule image à la
// taille de celle-ci, et la place qu'elle prend sur la toile de l'animation.
struct TPremiereImage
{
    QByteArray Fichier; // au plus la taille du fichier d'origine
    QSize Toile;
    QPoint Place;
};

// GIF : en-tête, écran logique, extensions, puis la première image jusqu'à la fin de ses
// données ; faux si elle n'y est pas entière.
bool PremiereImageGif(TFlux &flux, TPremiereImage &premiere);

} // namespace Photos
