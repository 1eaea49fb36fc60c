#pragma once

#include "echantillons/mire.h"

#include <QImage>
#include <QTest>

// Les octets d'un fichier, vides s'il ne s'ouvre pas.
QByteArray Contenu(const QByteArray &chemin);

// Message qui nomme le premier pixel différent et ses deux couleurs.
QByteArray DecritEcart(const QImage &obtenue, const QImage &attendue, QPoint ecart);

// Compare deux images pixel à pixel ; l'échec nomme le premier pixel qui diffère.
#define COMPARE_PIXELS(obtenue, attendue)                                                          \
    do {                                                                                           \
        const QImage o_ = (obtenue), a_ = (attendue);                                              \
        if (const auto ecart_ = PremierEcart(o_, a_))                                              \
            QFAIL(DecritEcart(o_, a_, *ecart_).constData());                                       \
    } while (false)
