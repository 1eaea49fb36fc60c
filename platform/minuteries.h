#pragma once

#include <QtGlobal>
#include <optional>

class QTimer;

namespace Plateforme {

// Démarre la minuterie pour un intervalle entier. Quand le système n'en donne pas (son
// identifiant reste nul : QTimer la dit pourtant active), lève l'erreur du rapport
// standard « Pas assez de timers disponibles ».
void DemarreMinuterie(QTimer &minuterie);

// Les essais font manquer les minuteries : aucun démarrage ne réussit plus.
void ManqueDeMinuteries(bool manque);

// L'horloge monotone du programme, en nanosecondes : ce qui doit durer un temps dit, quelle
// que soit la vitesse de la machine, se règle sur elle (l'heure du jour peut sauter).
qint64 Instant();

// Attend que l'horloge atteigne cet instant, sans tourner à vide : les événements en attente
// sont traités pendant l'attente, et une fois au moins. Lève l'erreur de DemarreMinuterie.
void AttendsJusqua(qint64 instant);

// Les essais et les outils arrêtent l'horloge sur un instant : elle n'avance plus que par les
// attentes, qui y finissent tout de suite, à leur terme. Tout se rejoue alors à l'identique.
void FixeInstant(std::optional<qint64> instant);

} // namespace Plateforme
