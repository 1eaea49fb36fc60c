#pragma once

#include <QByteArray>
#include <QImage>

// Les photos HEIF (HEIC des téléphones) et AVIF, lues par libheif.
namespace Heif {

// Vrai si ces premiers octets (au moins 12) ouvrent un fichier HEIF ou AVIF que libheif
// sait décoder.
bool Reconnait(const QByteArray &debut);

// L'image principale du fichier ouvert, tournée et retournée comme il le dit, portant son
// espace de couleurs quand il en donne un. Image nulle si elle ne se décode pas, ou si la
// taille annoncée dépasse les bornes (vérifiée avant tout décodage). Le fichier est lu au
// fil du décodage, jamais copié en entier.
QImage Lit(int fd);

} // namespace Heif
