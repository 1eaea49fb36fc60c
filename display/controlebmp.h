#pragma once

#include <QByteArray>

// Le lecteur BMP de Qt dit réussir sur un fichier tronqué ou dont les données
// compressées s'épuisent, laissant des pixels jamais écrits. On vérifie donc
// soi-même l'en-tête, la taille annoncée et la longueur des données avant de le lui
// confier ; rien n'est alloué d'après l'en-tête avant ce contrôle.
namespace ControleBmp {

// Au-delà, l'image est refusée sans rien allouer.
constexpr int CoteMax = 32767;
constexpr qint64 PixelsMax = 128LL * 1024 * 1024;

// Vrai si les octets forment un bitmap Windows complet et de taille raisonnable.
bool BitmapComplet(const QByteArray &octets);

} // namespace ControleBmp
