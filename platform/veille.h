#pragma once

#include "eveilwayland.h"

#include <QDBusMessage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace Plateforme {

// L'écran gardé éveillé pendant un diaporama, et seulement alors : une inhibition demandée
// au portail du bureau (org.freedesktop.portal.Inhibit, pour l'inactivité, au nom de la
// fenêtre du diaporama ; le seul chemin d'une application isolée) où il répond, sinon à
// l'économiseur d'écran (org.freedesktop.ScreenSaver), sur le bus de session ; et, sous X11,
// le compte d'inactivité du serveur remis à zéro à chaque top, pour les économiseurs qui ne
// lisent que lui (xscreensaver, light-locker, la mise en veille de l'écran) ; sous Wayland,
// l'inactivité suspendue sur la surface de la fenêtre. Sans bus, sans service, sans X ni
// protocole : rien, en silence.
class TVeille : public QObject
{
    Q_OBJECT
public:
    ~TVeille() override; // l'inhibition est rendue si elle tient encore

    // Le diaporama commence, dans cette fenêtre : les demandes partent quand elle paraît,
    // pour que le portail sache laquelle tient l'écran et que Wayland ait sa surface.
    void Empeche(QWidget *fenetre = nullptr);
    void Permet(); // la boîte revient

    // Un top de l'horloge : le serveur X voit de l'activité.
    static void Activite();

    // --hours, la nuit venue : sous X11, l'écran éteint tout de suite (DPMS) là où le serveur
    // le sait ; le jour revenu, rallumé, et DPMS laissé comme il était.
    void Eteint();
    void Rallume();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void Suis(QWidget *fenetre);
    void Commence(QWidget *fenetre);
    void DemandePortail();
    void DemandeEconomiseur(int chemin);
    void Accorde(QDBusMessage fin); // la réponse est venue : l'appel qui la rendra
    void Rend();

    bool voulue = false;             // le diaporama tourne
    bool enCours = false;            // une demande attend sa réponse
    bool demandee = false;           // ce diaporama a fait la sienne
    QPointer<QWidget> attendue;      // la fenêtre dont on attend l'apparition
    QPointer<QWindow> suivie;        // sa fenêtre native, montrée ou cachée
    QPointer<QWidget> fenetreSuivie; // le widget de cette fenêtre native
    QString identifiant;             // celui de la fenêtre, pour le portail
    std::optional<QDBusMessage> finDuTicket;
    TEveilWayland eveil;
    bool eteint = false;     // l'écran éteint par Eteint
    bool dpmsAllume = false; // DPMS, coupé sur le serveur, allumé par Eteint
};

// Le nom d'une fenêtre pour les portails : « x11:XID » (en hexadécimal) sous X11 ; vide
// ailleurs (sous Wayland, il faudrait l'exporter par xdg-foreign).
QString IdentifiantPortail(const QWidget *fenetre);

} // namespace Plateforme
