#include "session.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace Plateforme {

bool SessionWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool SousXWayland()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void OuvreSur(QWidget &fille, QWidget &mere)
{
    if (!SessionWayland())
        return;
    // Les fenêtres natives existent avant leur première apparition : le compositeur reçoit
    // la mère avec la fille.
    fille.winId();
    mere.winId();
    fille.windowHandle()->setTransientParent(mere.window()->windowHandle());
}

} // namespace Plateforme
