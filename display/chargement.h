#pragma once

#include <QByteArray>
#include <QImage>

// Lit l'image nommée par ce chemin (octets du système de fichiers). Le format suit
// l'extension ; seul le bitmap (Windows et OS/2) est connu. Lève Plateforme::Erreur
// « Impossible de lire l'image … » pour tout fichier illisible, incomplet ou suspect.
QImage LitImage(const QByteArray &chemin);
