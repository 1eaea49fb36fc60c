#pragma once

class QTimer;

namespace Plateforme {

// Démarre la minuterie pour un intervalle entier. Quand le système n'en donne pas (son
// identifiant reste nul : QTimer la dit pourtant active), lève l'erreur du rapport
// standard « Pas assez de timers disponibles ».
void DemarreMinuterie(QTimer &minuterie);

// Les essais font manquer les minuteries : aucun démarrage ne réussit plus.
void ManqueDeMinuteries(bool manque);

} // namespace Plateforme
