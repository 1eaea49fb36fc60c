#include "veille.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

namespace Plateforme {
namespace {

const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
// Les bureaux publient l'un ou l'autre de ces objets, parfois les deux.
const QString Chemins[] = {QStringLiteral("/org/freedesktop/ScreenSaver"),
                           QStringLiteral("/ScreenSaver")};

QDBusMessage Appel(int chemin, const QString &methode)
{
    return QDBusMessage::createMethodCall(Service, Chemins[chemin], Service, methode);
}

// Un service qui ne répond pas ne doit pas retenir le diaporama.
constexpr int DelaiReponse = 2000; // ms

} // namespace

TVeille::~TVeille()
{
    voulue = false;
    if (!ticket)
        return;
    // À la fin du programme, la boucle d'événements ne tourne plus : on attend la réponse.
    QDBusConnection::sessionBus().call(FinDuTicket(), QDBus::Block, DelaiReponse);
}

void TVeille::Empeche()
{
    voulue = true;
    if (!ticket && !enCours)
        Demande(0);
}

void TVeille::Permet()
{
    voulue = false;
    Rend();
}

void TVeille::Demande(int chemin)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage appel = Appel(chemin, QStringLiteral("Inhibit"));
    appel << QCoreApplication::applicationName() << QStringLiteral("Diaporama en cours");
    enCours = true;
    auto *attente = new QDBusPendingCallWatcher(bus.asyncCall(appel, DelaiReponse), this);
    connect(attente, &QDBusPendingCallWatcher::finished, this,
            [this, chemin](QDBusPendingCallWatcher *reponse) {
                reponse->deleteLater();
                enCours = false;
                const QDBusPendingReply<uint> r = *reponse;
                if (r.isError()) {
                    // Le service n'a pas cet objet : on essaie l'autre.
                    if (chemin + 1 < int(std::size(Chemins)) &&
                        r.error().type() != QDBusError::ServiceUnknown)
                        Demande(chemin + 1);
                    return;
                }
                ticket = r.value();
                cheminAccorde = chemin;
                // Le diaporama a fini avant la réponse.
                if (!voulue)
                    Rend();
            });
}

void TVeille::Rend()
{
    if (!ticket)
        return;
    const QDBusMessage appel = FinDuTicket();
    ticket.reset();
    QDBusConnection::sessionBus().asyncCall(appel, DelaiReponse);
}

QDBusMessage TVeille::FinDuTicket() const
{
    QDBusMessage appel = Appel(cheminAccorde, QStringLiteral("UnInhibit"));
    appel << *ticket;
    return appel;
}

void TVeille::Activite()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *affichage = x11 ? x11->display() : nullptr;
    if (!affichage)
        return;
    XResetScreenSaver(affichage);
    XFlush(affichage);
}

} // namespace Plateforme
