#pragma once

#include <QString>
#include <QStringList>

namespace Plateforme {

// Démarre un programme détaché, sans interpréteur de commandes : chaque argument
// reste un argument, quels que soient ses caractères. Faux s'il n'a pu démarrer.
bool LanceProgramme(const QString &programme, const QStringList &arguments);

// Ouvre un fichier texte dans l'éditeur du système.
bool OuvreTexte(const QString &chemin);

} // namespace Plateforme
