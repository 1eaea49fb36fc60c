#pragma once

#include "app/options.h"

#include <QByteArray>
#include <vector>

class QThreadPool;

// Les chemins rangés pour --order : par nom, dans l'ordre naturel de la langue de
// l'utilisateur (chiffres comparés comme des nombres, dossier par dossier), ou par date de
// prise de vue, la plus ancienne d'abord (à date égale, par nom). Les dates se lisent sur
// les fils du réservoir donné (celui de Qt sans lui) : à appeler hors du fil de l'interface.
std::vector<QByteArray> Range(std::vector<QByteArray> chemins, TOrdre ordre,
                              QThreadPool *reservoir = nullptr);
