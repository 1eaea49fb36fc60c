#include "tirage.h"

#include "catalogue/catalogue.h"
#include "platform/hasard.h"

#include <algorithm>

using namespace Plateforme;

void TTirage::Recommence()
{
    ecartees.clear();
    restantes.clear();
    tour.clear();
    derniere.clear();
    suiteFixe = ordreFixe;
    rangFixe = 0;
}

void TTirage::Fixe(std::vector<QByteArray> ordre)
{
    fixe = true;
    ordreFixe = std::move(ordre);
    suiteFixe = ordreFixe;
    rangFixe = 0;
}

void TTirage::Renouvelle(std::vector<QByteArray> ordre)
{
    const std::vector<QByteArray> toutes = Toutes();
    const QSet<QByteArray> presentes(toutes.begin(), toutes.end());
    const auto ecartee = [this](const QByteArray &c) { return ecartees.contains(c); };
    if (!ecartees.isEmpty()) {
        restantes = toutes;
        std::erase_if(restantes, ecartee);
    }
    std::erase_if(tour, [&presentes](const QByteArray &c) { return !presentes.contains(c); });
    if (!fixe)
        return;
    const QByteArray suivante =
        suiteFixe.empty() ? QByteArray() : suiteFixe[rangFixe % suiteFixe.size()];
    ordreFixe = std::move(ordre);
    suiteFixe = ordreFixe;
    std::erase_if(suiteFixe, ecartee);
    const auto place = std::find(suiteFixe.begin(), suiteFixe.end(), suivante);
    rangFixe = place != suiteFixe.end() ? std::size_t(place - suiteFixe.begin())
                                        : std::min(rangFixe, suiteFixe.size());
}

QByteArray TTirage::Suivante()
{
    if (fixe && !suiteFixe.empty()) {
        Reamorce(); // l'effet reste tiré comme à l'origine
        rangFixe %= suiteFixe.size();
        return suiteFixe[rangFixe++];
    }
    if (!melange && ecartees.isEmpty())
        return catalogue.DonneNom();
    Reamorce();
    if (!melange)
        return restantes[Aleatoire(quint32(restantes.size()))];
    if (tour.empty())
        NouveauTour();
    derniere = tour.back();
    tour.pop_back();
    return derniere;
}

std::vector<QByteArray> TTirage::Toutes() const
{
    std::vector<QByteArray> toutes;
    for (const TElement *e = catalogue.Premier; e; e = e->Suivant)
        toutes.push_back(e->Nom);
    return toutes;
}

// Mélange de Fisher et Yates. La première du tour n'est jamais la dernière montrée : elle
// change de place avec une autre tirée au hasard.
void TTirage::NouveauTour()
{
    tour = ecartees.isEmpty() ? Toutes() : restantes;
    const quint32 n = quint32(tour.size());
    for (quint32 i = n; i > 1; --i)
        std::swap(tour[i - 1], tour[Aleatoire(i)]);
    if (n > 1 && tour.back() == derniere)
        std::swap(tour.back(), tour[Aleatoire(n - 1)]);
}

void TTirage::Ecarte(const QByteArray &chemin)
{
    if (ecartees.isEmpty())
        restantes = Toutes();
    ecartees.insert(chemin);
    std::erase(restantes, chemin);
    std::erase(tour, chemin);
    const auto place = std::find(suiteFixe.begin(), suiteFixe.end(), chemin);
    if (place != suiteFixe.end()) {
        if (std::size_t(place - suiteFixe.begin()) < rangFixe)
            --rangFixe;
        suiteFixe.erase(place);
    }
}
