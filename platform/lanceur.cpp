/*
 * Starts other programs detached from this one; to open a text it picks notepad.exe on Windows and
 * xdg-open elsewhere.
 */
#include "lanceur.h"

#include <QProcess>

namespace Plateforme {

bool LanceProgramme(const QString &programme, const QStringList &arguments)
{
    return QProcess::startDetached(programme, arguments);
}

bool OuvreTexte(const QString &chemin)
{
#ifdef Q_OS_WIN
    return LanceProgramme(QStringLiteral("notepad.exe"), {chemin});
#else
    return LanceProgramme(QStringLiteral("xdg-open"), {chemin});
#endif
}

} // namespace Plateforme
