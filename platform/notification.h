#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

namespace Plateforme {

// Ce que le programme dit à son superviseur par le protocole de notification de systemd
// (sd_notify), écrit à la main : un datagramme par message à la prise que nomme NOTIFY_SOCKET
// (un chemin, ou un nom abstrait commençant par « @ »). Sans elle, rien. Jamais bloquant : un
// superviseur qui ne lit plus ne retient pas le diaporama.
class TNotification
{
public:
    TNotification(); // lit NOTIFY_SOCKET, WATCHDOG_USEC et WATCHDOG_PID
    ~TNotification();
    TNotification(const TNotification &) = delete;
    TNotification &operator=(const TNotification &) = delete;

    // READY=1, la première fois, avec l'état.
    void Pret(const QString &etat);
    // STATUS= : ce que le superviseur montre (systemctl status). Le texte est neutralisé : un
    // nom de fichier n'y forge aucune autre ligne du protocole.
    void Etat(const QString &texte);
    // WATCHDOG=1 quand le superviseur en veut (WatchdogSec=), au plus une fois par moitié de
    // sa période : à appeler aussi souvent qu'on veut, tant que le diaporama avance.
    void Battement();
    void Arrete(); // STOPPING=1

private:
    void Envoie(const QByteArray &message);

    int prise = -1;
    QByteArray adresse; // sun_path tel qu'envoyé (un nul devant pour un nom abstrait)
    bool pret = false;
    std::chrono::microseconds demiPeriode{0}; // nulle : pas de chien de garde
    std::chrono::steady_clock::time_point dernier{};
};

} // namespace Plateforme
