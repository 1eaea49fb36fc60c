#include "selecteur.h"

#include <QDBusAbstractInterface>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QUrl>
#include <QVariantMap>
#include <memory>

namespace Plateforme {
namespace {

const QString Portail = QStringLiteral("org.freedesktop.portal.Desktop");
const QString ObjetPortail = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Selecteur = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString Jeton = QStringLiteral("pivorelle_choix");
// L'option « directory » n'est comprise qu'à partir de cette version de l'interface : un
// portail plus ancien ouvrirait un sélecteur de fichiers.
constexpr uint VersionDesDossiers = 3;
// Le portail peut démarrer à la demande (activation par le bus) : une attente large, mais
// bornée, pour qu'un portail muet ne retienne pas le programme.
constexpr int DelaiReponse = 25000; // ms

// Les réponses du portail : 0 accordé, 1 annulé par l'utilisateur, 2 fini autrement.
constexpr uint AnnuleParLUtilisateur = 1;

// L'objet de la demande : son signal Response, relié par le bus au signal de Qt du même nom.
class TDemande : public QDBusAbstractInterface
{
    Q_OBJECT
public:
    TDemande(const QString &chemin, const QDBusConnection &bus)
        : QDBusAbstractInterface(Portail, chemin, "org.freedesktop.portal.Request", bus, nullptr)
    {
    }

signals:
    void Response(uint reponse, const QVariantMap &resultats);
};

// « /org/freedesktop/portal/desktop/request/EXPEDITEUR/JETON », où le portail publie la
// demande : écouté avant l'appel, la réponse ne peut pas passer avant nous.
QString CheminAttendu(const QDBusConnection &bus)
{
    QString expediteur = bus.baseService().mid(1);
    expediteur.replace(QLatin1Char('.'), QLatin1Char('_'));
    return ObjetPortail + QStringLiteral("/request/") + expediteur + QLatin1Char('/') + Jeton;
}

bool ConnaitLesDossiers(const QDBusConnection &bus)
{
    QDBusMessage appel = QDBusMessage::createMethodCall(
        Portail, ObjetPortail, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    appel << Selecteur << QStringLiteral("version");
    const QDBusMessage reponse = bus.call(appel, QDBus::Block, DelaiReponse);
    if (reponse.type() != QDBusMessage::ReplyMessage || reponse.arguments().isEmpty())
        return false;
    const QVariant version = reponse.arguments().front().value<QDBusVariant>().variant();
    return version.canConvert<uint>() && version.toUInt() >= VersionDesDossiers;
}

// Les URI de la réponse (« uris », as), quelle que soit la forme où les rend Qt.
QStringList Uris(const QVariantMap &resultats)
{
    const QVariant uris = resultats.value(QStringLiteral("uris"));
    if (uris.canConvert<QDBusArgument>()) {
        QStringList liste;
        uris.value<QDBusArgument>() >> liste;
        return liste;
    }
    return uris.toStringList();
}

QDBusMessage OpenFile(const QString &parent, const QString &titre, const QByteArray &depart)
{
    QDBusMessage appel = QDBusMessage::createMethodCall(Portail, ObjetPortail, Selecteur,
                                                        QStringLiteral("OpenFile"));
    // Le dossier de départ, en octets finis par l'octet nul, comme le veut le portail.
    QByteArray dossierDepart = depart;
    dossierDepart.append('\0');
    appel << parent << titre
          << QVariantMap{{QStringLiteral("handle_token"), Jeton},
                         {QStringLiteral("modal"), true},
                         {QStringLiteral("directory"), true},
                         {QStringLiteral("current_folder"), dossierDepart}};
    return appel;
}

// Sans réponse, le portail est parti ; « fini autrement », le dialogue n'a pu se faire.
TChoixDuBureau Interprete(std::optional<uint> reponse, const QVariantMap &resultats,
                          QByteArray &dossier)
{
    if (!reponse || *reponse > AnnuleParLUtilisateur)
        return TChoixDuBureau::SansPortail;
    if (*reponse == AnnuleParLUtilisateur)
        return TChoixDuBureau::Annule;
    const QStringList uris = Uris(resultats);
    const std::optional<QByteArray> lu = uris.isEmpty() ? std::nullopt : CheminDUri(uris.front());
    if (!lu)
        return TChoixDuBureau::Etranger;
    dossier = *lu;
    return TChoixDuBureau::Choisi;
}

} // namespace

std::optional<QByteArray> CheminDUri(const QString &uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    const QString hote = url.host();
    if (!url.isValid() || url.scheme() != QLatin1String("file") || url.hasQuery() ||
        url.hasFragment() || (!hote.isEmpty() && hote != QLatin1String("localhost")))
        return std::nullopt;
    // Le chemin encore encodé, décodé en octets : un nom qui n'est pas de l'UTF-8 reste le sien.
    const QByteArray chemin =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!chemin.startsWith('/') || chemin.contains('\0'))
        return std::nullopt;
    return chemin;
}

TChoixDuBureau ChoisitAuPortail(const QString &parent, const QString &titre,
                                const QByteArray &depart, QByteArray &dossier)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !ConnaitLesDossiers(bus))
        return TChoixDuBureau::SansPortail;

    QEventLoop boucle;
    std::optional<uint> reponse;
    QVariantMap resultats;
    const auto ecoute = [&](const QString &chemin) {
        auto demande = std::make_unique<TDemande>(chemin, bus);
        QObject::connect(demande.get(), &TDemande::Response, &boucle,
                         [&](uint r, const QVariantMap &lus) {
                             reponse = r;
                             resultats = lus;
                             boucle.quit();
                         });
        return demande;
    };
    const QString attendu = CheminAttendu(bus);
    const std::unique_ptr<TDemande> demande = ecoute(attendu);
    QDBusServiceWatcher guet(Portail, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&guet, &QDBusServiceWatcher::serviceUnregistered, &boucle, &QEventLoop::quit);

    const QDBusMessage rendu =
        bus.call(OpenFile(parent, titre, depart), QDBus::Block, DelaiReponse);
    if (rendu.type() != QDBusMessage::ReplyMessage || rendu.arguments().isEmpty())
        return TChoixDuBureau::SansPortail;
    // Un portail d'avant les jetons publie la demande ailleurs : on l'y écoute aussi.
    const QString chemin = rendu.arguments().front().value<QDBusObjectPath>().path();
    const std::unique_ptr<TDemande> ailleurs = chemin != attendu ? ecoute(chemin) : nullptr;
    if (!reponse)
        boucle.exec();
    return Interprete(reponse, resultats, dossier);
}

} // namespace Plateforme

#include "selecteur.moc"
