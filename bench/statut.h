#pragma once

#include <QByteArray>
#include <QFile>

// Un champ de /proc/self/status (VmRSS, VmHWM, VmPeak…), en Kio ; -1 s'il ne se lit pas.
inline qint64 ChampStatut(const char *champ)
{
    QFile statut(QStringLiteral("/proc/self/status"));
    if (!statut.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &ligne : statut.readAll().split('\n'))
        if (ligne.startsWith(champ))
            return ligne.mid(qstrlen(champ)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// La pointe de mémoire résidente (VmHWM) ramenée à ce que le processus tient maintenant.
inline void RemetPointe()
{
    QFile remise(QStringLiteral("/proc/self/clear_refs"));
    if (remise.open(QIODevice::WriteOnly))
        remise.write("5");
}
