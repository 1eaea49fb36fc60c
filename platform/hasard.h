#pragma once

#include <QTime>
#include <QtGlobal>
#include <optional>

// Le générateur unique du programme : le tirage de l'image et les effets
// dispersés le partagent, chacun le réamorce sur l'heure du jour.
namespace Plateforme {

// L'heure lue par chaque réamorçage ; fixable pour rendre un tirage reproductible.
QTime HeureDuJour();
void FixeHeure(std::optional<QTime> heure);

// Réamorce le générateur sur heures, minutes, secondes et centièmes.
void Reamorce();

// Nombre aléatoire de 0 à n - 1 (0 quand n vaut 0).
quint32 Aleatoire(quint32 n);

} // namespace Plateforme
