#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <optional>

namespace Plateforme {

// L'écran gardé éveillé pendant un diaporama, et seulement alors : une inhibition demandée
// à l'économiseur d'écran du bureau (org.freedesktop.ScreenSaver, sur le bus de session)
// et, sous X11, le compte d'inactivité du serveur remis à zéro à chaque top, pour les
// économiseurs qui ne lisent que lui (xscreensaver, light-locker, la mise en veille de
// l'écran). Sans bus, sans service ou sans X : rien, en silence.
class TVeille : public QObject
{
    Q_OBJECT
public:
    ~TVeille() override; // l'inhibition est rendue si elle tient encore

    void Empeche(); // le diaporama commence
    void Permet();  // la boîte revient

    // Un top de l'horloge : le serveur X voit de l'activité.
    static void Activite();

private:
    void Demande(int chemin);
    void Rend();
    QDBusMessage FinDuTicket() const; // l'appel qui rend le ticket tenu

    bool voulue = false;   // le diaporama tourne
    bool enCours = false;  // une demande attend sa réponse
    int cheminAccorde = 0; // l'objet qui a donné le ticket
    std::optional<uint> ticket;
};

} // namespace Plateforme
