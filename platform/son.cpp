/*
 * Sounds the application's beep, unless a listener is set, which is then called instead.
 */
#include "son.h"

#include <QApplication>

namespace Plateforme {
namespace {
std::function<void()> ecouteBip;
}

void Bip()
{
    if (ecouteBip)
        ecouteBip();
    else
        QApplication::beep();
}

void InterceptBip(std::function<void()> ecoute)
{
    ecouteBip = std::move(ecoute);
}

} // namespace Plateforme
