#pragma once

#include "app/options.h"
#include "platform/reservoir.h"

#include <QByteArray>
#include <vector>

// Les chemins rangés pour --order : par nom, dans l'ordre naturel de la langue de
// l'utilisateur (chiffres comparés comme des nombres, dossier par dossier), ou par date de
// prise de vue, la plus ancienne d'abord (à date égale, par nom). Les dates se lisent sur
// autant de fils (0 : selon les processeurs, 8 au plus), celui qui appelle et ceux du
// réservoir : à appeler hors du fil de l'interface. L'annulation levée, plus aucune date ne se
// lit, et ce qui est rendu ne vaut rien.
std::vector<QByteArray> Range(std::vector<QByteArray> chemins, TOrdre ordre, int fils = 0,
                              const Plateforme::TAnnulation &annulation = {});
