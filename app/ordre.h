#pragma once

#include "app/options.h"

#include <QByteArray>
#include <vector>

// Les chemins rangés pour --order : par nom, dans l'ordre naturel de la langue de
// l'utilisateur (chiffres comparés comme des nombres, dossier par dossier), ou par date de
// prise de vue, la plus ancienne d'abord (à date égale, par nom). Les dates se lisent sur
// autant de fils (0 : selon les processeurs, 8 au plus) : à appeler hors du fil de
// l'interface.
std::vector<QByteArray> Range(std::vector<QByteArray> chemins, TOrdre ordre, int fils = 0);
