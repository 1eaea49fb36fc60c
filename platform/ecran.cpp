#include "ecran.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Plateforme {
namespace {
std::optional<QSize> tailleImposee;
}

QSize TailleEcran()
{
    if (tailleImposee)
        return *tailleImposee;
    const QScreen *ecran = QGuiApplication::primaryScreen();
    if (!ecran)
        return {640, 480};
    return ecran->size() * ecran->devicePixelRatio();
}

void FixeTailleEcran(std::optional<QSize> taille)
{
    tailleImposee = taille;
}

void CentreSurEcran(QWidget &fenetre)
{
    const QSize ecran = TailleEcran();
    fenetre.move((ecran.width() - fenetre.width()) / 2, (ecran.height() - fenetre.height()) / 2);
}

} // namespace Plateforme
