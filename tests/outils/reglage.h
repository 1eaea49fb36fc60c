#pragma once

#include <QtGlobal>

// Un nombre que la longue course règle par l'environnement (PIVORELLE_MUTANTS…), ou ce
// défaut.
inline int Reglage(const char *variable, int defaut)
{
    bool lu = false;
    const int valeur = qEnvironmentVariableIntValue(variable, &lu);
    return lu ? valeur : defaut;
}
