#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Plateforme {

// Ce qu'a donné le sélecteur de dossiers du bureau.
enum class TChoixDuBureau {
    SansPortail, // aucun portail ne sert le choix d'un dossier : à Qt de le proposer
    Annule,      // fermé sans choix
    Choisi,      // le dossier est rendu
    Etranger,    // la réponse n'est pas un dossier de cette machine
};

// Le sélecteur de dossiers du portail du bureau (org.freedesktop.portal.FileChooser,
// OpenFile avec « directory »), sous ce titre, ouvert sur le dossier de départ, au-dessus de
// la fenêtre que nomme « parent » (« x11:XID », ou rien). Attend sa réponse dans une boucle
// d'événements à lui ; un portail qui s'en va pendant l'attente vaut un portail absent.
TChoixDuBureau ChoisitAuPortail(const QString &parent, const QString &titre,
                                const QByteArray &depart, QByteArray &dossier);

// Le chemin, octet pour octet, qu'une URI « file:// » du portail désigne sur cette machine ;
// rien pour une autre URI (autre schéma, autre machine, chemin relatif, octet nul, requête).
std::optional<QByteArray> CheminDUri(const QString &uri);

} // namespace Plateforme
