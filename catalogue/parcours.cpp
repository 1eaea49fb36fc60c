#include "catalogue.h"

#include "catalogue/eclaireurs.h"
#include "platform/dossiers.h"
#include "platform/erreurs.h"
#include "platform/langue.h"
#include "platform/noms.h"

#include <QString>
#include <cstring>
#include <fcntl.h>

using namespace Plateforme;

namespace {

// Où en est le parcours dans un dossier : sa prochaine entrée, son prochain sous-dossier.
struct TPosition
{
    TDossierLu *Dossier;
    size_t Entree = 0;
    size_t SousDossier = 0;
    qsizetype Longueur = 0; // celle du chemin avant d'y entrer
};

// Le parcours en profondeur des dossiers lus, dans l'ordre de chaque liste : chaque image
// ajoutée quand on l'atteint, chaque sous-dossier vu en entier à la place de son entrée.
void Assemble(TCatalogue &catalogue, TEclaireurs &eclaireurs, QByteArray chemin)
{
    eclaireurs.Attends(eclaireurs.Racine());
    std::vector<TPosition> pile{{&eclaireurs.Racine()}};
    while (!pile.empty()) {
        TPosition &p = pile.back();
        const std::string &entrees = p.Dossier->Entrees;
        if (p.Entree >= entrees.size()) {
            chemin.truncate(p.Longueur);
            pile.pop_back();
            if (!pile.empty()) // vu en entier : sa mémoire est rendue
                pile.back().Dossier->SousDossiers[pile.back().SousDossier - 1].reset();
            continue;
        }
        const char genre = entrees[p.Entree];
        const char *nom = entrees.data() + p.Entree + 1;
        const auto longueur = static_cast<qsizetype>(std::strlen(nom));
        p.Entree += static_cast<size_t>(longueur) + 2;
        if (genre == 'I') {
            catalogue.AjoutElement(chemin, QByteArray::fromRawData(nom, longueur));
            continue;
        }
        TDossierLu &sous = *p.Dossier->SousDossiers[p.SousDossier++];
        const qsizetype avant = chemin.size();
        eclaireurs.Attends(sous);
        if (!chemin.endsWith('/'))
            chemin.append('/');
        chemin.append(nom, longueur);
        pile.push_back({&sous, 0, 0, avant});
    }
}

} // namespace

void TCatalogue::Parcours(const QByteArray &dossier)
{
    PhotosPassees = 0;
    if (ChangeDossier(dossier) != 0) {
        MessageErreur(Plateforme::Traduit("Catalogue", "Le répertoire %1 n'existe pas !")
                          .arg(Plateforme::NomEnTexte(dossier)));
        DemandeFin();
        return;
    }
    QByteArray chemin = DossierCourant();
    if (chemin.isEmpty())
        chemin = dossier;
    // Un dossier où l'on entre sans pouvoir le lire ne donne rien.
    if (const int racine = OuvreDossier(AT_FDCWD, "."); racine >= 0) {
        TEclaireurs eclaireurs(racine, chemin, {Fins, Comptees, NbEclaireurs, AvantLecture});
        Assemble(*this, eclaireurs, chemin);
        PhotosPassees = eclaireurs.PhotosPassees();
    }
    // Comme toujours, le parcours finit un cran au-dessus du dossier de départ.
    ChangeDossierParent();
}

void TCatalogue::Reparcours(const QByteArray &absolu)
{
    if (const int racine = OuvreDossier(AT_FDCWD, absolu.constData()); racine >= 0) {
        TEclaireurs eclaireurs(racine, absolu, {Fins, Comptees, NbEclaireurs, AvantLecture});
        Assemble(*this, eclaireurs, absolu);
    }
}
