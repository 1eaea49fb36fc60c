#include "veille.h"

#include "langue.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QVariantMap>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#undef Expose // la macro de X cacherait QEvent::Expose

namespace Plateforme {
namespace {

const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
// Les bureaux publient l'un ou l'autre de ces objets, parfois les deux.
const QString Chemins[] = {QStringLiteral("/org/freedesktop/ScreenSaver"),
                           QStringLiteral("/ScreenSaver")};

const QString Portail = QStringLiteral("org.freedesktop.portal.Desktop");
const QString ObjetPortail = QStringLiteral("/org/freedesktop/portal/desktop");
constexpr uint InhibeInactivite = 8;

// Ce que le bureau montre de la suspension, dans la langue du programme.
QString Raison()
{
    return Traduit("Veille", "Diaporama en cours");
}

QDBusMessage Appel(int chemin, const QString &methode)
{
    return QDBusMessage::createMethodCall(Service, Chemins[chemin], Service, methode);
}

// Un service qui ne répond pas ne doit pas retenir le diaporama.
constexpr int DelaiReponse = 2000; // ms

// La connexion de Qt au serveur X, nulle ailleurs (Wayland, sans écran).
Display *AffichageX()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Le serveur a DPMS, et un écran qui sait s'éteindre.
bool AvecDPMS(Display *affichage)
{
    int evenement = 0, erreur = 0;
    return affichage && DPMSQueryExtension(affichage, &evenement, &erreur) &&
           DPMSCapable(affichage);
}

} // namespace

QString IdentifiantPortail(const QWidget *fenetre)
{
    if (!fenetre || !fenetre->testAttribute(Qt::WA_WState_Created) || !qGuiApp ||
        !qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return {};
    return QStringLiteral("x11:") + QString::number(fenetre->winId(), 16);
}

TVeille::~TVeille()
{
    Rallume();
    voulue = false;
    if (!finDuTicket)
        return;
    // À la fin du programme, la boucle d'événements ne tourne plus : on attend la réponse.
    QDBusConnection::sessionBus().call(*finDuTicket, QDBus::Block, DelaiReponse);
}

void TVeille::Empeche(QWidget *fenetre)
{
    voulue = true;
    if (!fenetre) {
        Commence(nullptr);
        return;
    }
    if (fenetre->windowHandle()) {
        Suis(fenetre);
        return;
    }
    // Sa fenêtre native n'existe qu'à sa première apparition.
    if (attendue != fenetre) {
        attendue = fenetre;
        fenetre->installEventFilter(this);
    }
}

bool TVeille::eventFilter(QObject *objet, QEvent *evenement)
{
    const QEvent::Type type = evenement->type();
    if (objet == attendue && type == QEvent::Show) {
        QWidget *fenetre = attendue;
        fenetre->removeEventFilter(this);
        attendue.clear();
        if (voulue)
            Suis(fenetre);
    } else if (objet == suivie && type == QEvent::Show) {
        Commence(fenetreSuivie);
    } else if (objet == suivie && type == QEvent::Expose && suivie->isExposed()) {
        eveil.Pose(suivie); // la surface Wayland d'une nouvelle apparition est là
    } else if (objet == suivie && type == QEvent::Hide) {
        eveil.Leve();
    }
    return QObject::eventFilter(objet, evenement);
}

// La fenêtre native, à chaque apparition : les demandes partent ; sous Wayland, chaque
// apparition a sa propre surface, qui n'existe parfois qu'à l'exposition de la fenêtre ;
// cachée, l'inactivité de sa surface n'est plus suspendue.
void TVeille::Suis(QWidget *fenetre)
{
    if (suivie)
        suivie->removeEventFilter(this);
    suivie = fenetre->windowHandle();
    fenetreSuivie = fenetre;
    suivie->installEventFilter(this);
    if (suivie->isVisible())
        Commence(fenetre);
}

void TVeille::Commence(QWidget *fenetre)
{
    // Une demande par diaporama, quelle que soit sa réponse.
    if (!demandee && !finDuTicket && !enCours) {
        demandee = true;
        identifiant = IdentifiantPortail(fenetre);
        DemandePortail();
    }
    eveil.Pose(fenetre ? fenetre->windowHandle() : nullptr);
}

void TVeille::Permet()
{
    voulue = false;
    demandee = false;
    if (attendue) {
        attendue->removeEventFilter(this);
        attendue.clear();
    }
    if (suivie)
        suivie->removeEventFilter(this);
    suivie.clear();
    eveil.Leve();
    Rend();
}

void TVeille::DemandePortail()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage appel = QDBusMessage::createMethodCall(
        Portail, ObjetPortail, QStringLiteral("org.freedesktop.portal.Inhibit"),
        QStringLiteral("Inhibit"));
    appel << identifiant << InhibeInactivite << QVariantMap{{QStringLiteral("reason"), Raison()}};
    enCours = true;
    auto *attente = new QDBusPendingCallWatcher(bus.asyncCall(appel, DelaiReponse), this);
    connect(attente, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *reponse) {
                reponse->deleteLater();
                enCours = false;
                const QDBusPendingReply<QDBusObjectPath> r = *reponse;
                if (r.isError()) {
                    // Pas de portail, ou pas d'Inhibit chez lui : l'économiseur d'écran.
                    if (voulue)
                        DemandeEconomiseur(0);
                    return;
                }
                // La demande vit tant que son objet n'est pas fermé.
                Accorde(QDBusMessage::createMethodCall(
                    Portail, r.value().path(), QStringLiteral("org.freedesktop.portal.Request"),
                    QStringLiteral("Close")));
            });
}

void TVeille::DemandeEconomiseur(int chemin)
{
    QDBusMessage appel = Appel(chemin, QStringLiteral("Inhibit"));
    appel << QCoreApplication::applicationName() << Raison();
    enCours = true;
    auto *attente = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(appel, DelaiReponse), this);
    connect(attente, &QDBusPendingCallWatcher::finished, this,
            [this, chemin](QDBusPendingCallWatcher *reponse) {
                reponse->deleteLater();
                enCours = false;
                const QDBusPendingReply<uint> r = *reponse;
                if (r.isError()) {
                    // Le service n'a pas cet objet : on essaie l'autre.
                    if (chemin + 1 < int(std::size(Chemins)) &&
                        r.error().type() != QDBusError::ServiceUnknown)
                        DemandeEconomiseur(chemin + 1);
                    return;
                }
                QDBusMessage fin = Appel(chemin, QStringLiteral("UnInhibit"));
                fin << r.value();
                Accorde(fin);
            });
}

void TVeille::Accorde(QDBusMessage fin)
{
    finDuTicket = std::move(fin);
    // Le diaporama a fini avant la réponse.
    if (!voulue)
        Rend();
}

void TVeille::Rend()
{
    if (!finDuTicket)
        return;
    const QDBusMessage appel = *finDuTicket;
    finDuTicket.reset();
    QDBusConnection::sessionBus().asyncCall(appel, DelaiReponse);
}

void TVeille::Activite()
{
    Display *affichage = AffichageX();
    if (!affichage)
        return;
    XResetScreenSaver(affichage);
    XFlush(affichage);
}

void TVeille::Eteint()
{
    Display *affichage = AffichageX();
    if (eteint || !AvecDPMS(affichage))
        return;
    // Coupé par l'utilisateur, DPMS ne sait pas forcer l'écran : allumé le temps de la nuit.
    CARD16 niveau = 0;
    BOOL actif = False;
    DPMSInfo(affichage, &niveau, &actif);
    dpmsAllume = !actif && DPMSEnable(affichage);
    eteint = DPMSForceLevel(affichage, DPMSModeOff);
    XFlush(affichage);
}

void TVeille::Rallume()
{
    Display *affichage = AffichageX();
    if (!eteint || !AvecDPMS(affichage))
        return;
    eteint = false;
    DPMSForceLevel(affichage, DPMSModeOn);
    if (std::exchange(dpmsAllume, false))
        DPMSDisable(affichage);
    XFlush(affichage);
}

} // namespace Plateforme
