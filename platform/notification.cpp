#include "notification.h"

#include "noms.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Plateforme {

TNotification::TNotification()
{
    const QByteArray nom = qgetenv("NOTIFY_SOCKET");
    if (nom.size() < 2 || nom.size() >= qsizetype(sizeof(sockaddr_un::sun_path)) ||
        (nom[0] != '/' && nom[0] != '@'))
        return;
    adresse = nom;
    if (adresse[0] == '@')
        adresse[0] = '\0';
    prise = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Le chien de garde est pour ce processus seulement, pas pour un programme qu'il lance.
    const QByteArray pour = qgetenv("WATCHDOG_PID");
    bool lue = false;
    const qlonglong usec = qgetenv("WATCHDOG_USEC").toLongLong(&lue);
    if (lue && usec > 0 && (pour.isEmpty() || pour.toLongLong() == getpid()))
        demiPeriode = std::chrono::microseconds(usec / 2);
}

TNotification::~TNotification()
{
    if (prise >= 0)
        close(prise);
}

void TNotification::Envoie(const QByteArray &message)
{
    if (prise < 0)
        return;
    sockaddr_un cible{};
    cible.sun_family = AF_UNIX;
    std::memcpy(cible.sun_path, adresse.constData(), size_t(adresse.size()));
    // Un nom abstrait n'a pas de nul final ; un chemin, si.
    const auto longueur = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(adresse.size()) +
                                    (adresse[0] == '\0' ? 0 : 1));
    if (sendto(prise, message.constData(), size_t(message.size()), MSG_NOSIGNAL | MSG_DONTWAIT,
               reinterpret_cast<const sockaddr *>(&cible), longueur) < 0) {
        // Personne n'écoute, ou sa file est pleine : le diaporama n'attend pas.
    }
}

void TNotification::Pret(const QString &etat)
{
    if (pret)
        return Etat(etat);
    pret = true;
    Envoie("READY=1\nSTATUS=" + Neutralise(etat).toUtf8());
}

void TNotification::Etat(const QString &texte)
{
    Envoie("STATUS=" + Neutralise(texte).toUtf8());
}

void TNotification::Battement()
{
    if (demiPeriode.count() == 0)
        return;
    // Un top un rien en avance ne fait pas attendre le battement d'une période entière.
    const auto maintenant = std::chrono::steady_clock::now();
    if (maintenant - dernier < demiPeriode * 9 / 10)
        return;
    dernier = maintenant;
    Envoie("WATCHDOG=1");
}

void TNotification::Arrete()
{
    Envoie("STOPPING=1");
}

} // namespace Plateforme
