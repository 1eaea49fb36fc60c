#pragma once

namespace Plateforme {

// SIGTERM et SIGINT finissent le programme proprement : la boucle d'événements finit, sur le
// fil de l'interface, et l'écran est rendu en partant (ses inhibitions levées), statut 0. Un
// second signal pendant cette fin tue comme d'ordinaire. À appeler l'application créée.
void FinSurSignal();

} // namespace Plateforme
