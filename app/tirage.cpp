#include "tirage.h"

#include "catalogue/catalogue.h"
#include "platform/hasard.h"

#include <QHash>

#include <algorithm>
#include <numeric>

using namespace Plateforme;

void TTirage::Recommence()
{
    toutes.clear();
    restantes.clear();
    places.clear();
    tour.clear();
    derniere = Aucune;
    ecartees = 0;
    ordreFixe.Recommence();
}

// La copie de la liste, une fois par diaporama : restantes y sont dans son ordre, celui que
// le tirage d'origine et le premier mélange voient.
void TTirage::Prepare()
{
    if (!toutes.empty())
        return;
    for (const TElement *e = catalogue.Premier; e; e = e->Suivant)
        toutes.push_back(e->Nom);
    restantes.resize(toutes.size());
    std::iota(restantes.begin(), restantes.end(), 0u);
    places = restantes;
    dejaEcartees.resize(toutes.size());
}

void TTirage::Fixe(std::vector<QByteArray> ordre)
{
    fixe = true;
    ordreFixe.Fixe(std::move(ordre));
}

void TTirage::Renouvelle(std::vector<QByteArray> ordre, const QSet<QByteArray> &neuves)
{
    if (fixe)
        ordreFixe.Renouvelle(std::move(ordre), neuves);
    else if (!toutes.empty())
        Reindexe(neuves);
}

// Les indices de l'ancienne liste vers la nouvelle, par chemin : une fois par changement du
// dossier, pas à chaque écartée. Le reste du tour garde son ordre, sans les parties.
void TTirage::Reindexe(const QSet<QByteArray> &neuves)
{
    std::vector<QByteArray> anciennes = std::move(toutes);
    toutes.clear();
    QHash<QByteArray, quint32> indices;
    for (const TElement *e = catalogue.Premier; e; e = e->Suivant) {
        indices.insert(e->Nom, quint32(toutes.size()));
        toutes.push_back(e->Nom);
    }
    const auto nouvel = [&](quint32 i) { return indices.value(anciennes[i], Aucune); };
    std::vector<bool> ecartee(toutes.size()), deja(toutes.size());
    for (quint32 i = 0; i < anciennes.size(); ++i)
        if (const quint32 j = nouvel(i); j != Aucune && !neuves.contains(anciennes[i])) {
            ecartee[j] = places[i] == Aucune;
            deja[j] = i < dejaEcartees.size() && dejaEcartees[i];
        }
    std::vector<quint32> reste;
    for (const quint32 i : tour)
        if (const quint32 j = nouvel(i); j != Aucune && places[i] != Aucune)
            reste.push_back(j);
    tour = std::move(reste);
    derniere = derniere == Aucune ? Aucune : nouvel(derniere);
    restantes.clear();
    places.assign(toutes.size(), Aucune);
    for (quint32 j = 0; j < toutes.size(); ++j)
        if (!ecartee[j]) {
            places[j] = quint32(restantes.size());
            restantes.push_back(j);
        }
    ecartees = quint32(toutes.size() - restantes.size());
    dejaEcartees = std::move(deja);
}

QByteArray TTirage::Suivante()
{
    if (fixe && !ordreFixe.Vide()) {
        Reamorce(); // l'effet reste tiré comme à l'origine
        return ordreFixe.Suivante();
    }
    if (!melange && ecartees == 0)
        return catalogue.DonneNom();
    Reamorce();
    if (!melange) {
        derniere = restantes[Aleatoire(quint32(restantes.size()))];
        return toutes[derniere];
    }
    // Une écartée pendant le tour y reste : elle est passée à son tour.
    while (!tour.empty() && places[tour.back()] == Aucune)
        tour.pop_back();
    if (tour.empty())
        NouveauTour();
    derniere = tour.back();
    tour.pop_back();
    return toutes[derniere];
}

bool TTirage::FinDeTour() const
{
    if (fixe)
        return !ordreFixe.Vide() && ordreFixe.FinDeTour();
    return melange && std::all_of(tour.rbegin(), tour.rend(),
                                  [this](quint32 i) { return places[i] == Aucune; });
}

// Mélange de Fisher et Yates. La première du tour n'est jamais la dernière montrée : elle
// change de place avec une autre tirée au hasard.
void TTirage::NouveauTour()
{
    Prepare();
    tour = restantes;
    const quint32 n = quint32(tour.size());
    for (quint32 i = n; i > 1; --i)
        std::swap(tour[i - 1], tour[Aleatoire(i)]);
    if (n > 1 && tour.back() == derniere)
        std::swap(tour.back(), tour[Aleatoire(n - 1)]);
}

// Presque toujours la dernière tirée ; sinon (une image revenue par Gauche), on la cherche.
quint32 TTirage::Indice(const QByteArray &chemin) const
{
    if (derniere != Aucune && toutes[derniere] == chemin)
        return derniere;
    const auto i = std::find(toutes.begin(), toutes.end(), chemin);
    return i == toutes.end() ? Aucune : quint32(i - toutes.begin());
}

bool TTirage::Ecarte(const QByteArray &chemin)
{
    if (fixe)
        return ordreFixe.Ecarte(chemin);
    Prepare();
    const quint32 i = Indice(chemin);
    if (i == Aucune || places[i] == Aucune)
        return false;
    const quint32 place = places[i];
    restantes[place] = restantes.back();
    places[restantes[place]] = place;
    restantes.pop_back();
    places[i] = Aucune;
    ++ecartees;
    const bool premiere = !dejaEcartees[i];
    dejaEcartees[i] = true;
    return premiere;
}
