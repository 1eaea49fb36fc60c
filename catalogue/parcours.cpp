#include "catalogue.h"

#include "platform/dossiers.h"
#include "platform/erreurs.h"

#include <QFile>
#include <QString>

using namespace Plateforme;

void TCatalogue::Parcours(const QByteArray &dossier)
{
    if (ChangeDossier(dossier) != 0) {
        MessageErreur(QStringLiteral("Le répertoire ") + QFile::decodeName(dossier) +
                      QStringLiteral(" n'existe pas !"));
        DemandeFin();
        return;
    }
    dossierCourant = DossierCourant();
    if (dossierCourant.isEmpty())
        dossierCourant = dossier;
    ParcoursNiveau(0);
}

void TCatalogue::ParcoursNiveau(int profondeur)
{
    // Le dossier est lu d'un trait puis refermé : un seul descripteur ouvert à la fois.
    std::vector<EntreeListe> entrees;
    ListeDossier(entrees);
    for (const EntreeListe &e : entrees) {
        if (FinitParBmp(e.Nom) || (TousFormats && FinitParPhoto(e.Nom)))
            AjoutElement(dossierCourant, e.Nom);
        if (e.Attributs != Repertoire || profondeur + 1 >= ProfondeurMax)
            continue;
        // Un sous-dossier où l'on ne peut entrer est passé, le parcours continue.
        if (EntreSousDossier(e.Nom) != 0)
            continue;
        const qsizetype longueur = dossierCourant.size();
        if (!dossierCourant.endsWith('/'))
            dossierCourant.append('/');
        dossierCourant.append(e.Nom);
        ParcoursNiveau(profondeur + 1);
        dossierCourant.truncate(longueur);
    }
    ChangeDossierParent();
}
