#include "ordrefixe.h"

#include <QHash>

#include <algorithm>
#include <numeric>

void TOrdreFixe::Fixe(std::vector<QByteArray> nouvel)
{
    ordre = std::move(nouvel);
    // Recommence leaves deja alone, so a path discarded in an earlier slideshow does not count as
    // new in the next.
    deja.assign(ordre.size(), false);
    Recommence();
}

void TOrdreFixe::Recommence()
{
    ecartee.assign(ordre.size(), false);
    ecartees = 0;
    suite.resize(ordre.size());
    std::iota(suite.begin(), suite.end(), std::size_t(0));
    marquees = 0;
    rang = 0;
}

void TOrdreFixe::Renouvelle(std::vector<QByteArray> nouvel, const QSet<QByteArray> &neuves)
{
    // Au bout du tour, la suivante serait la première du tour d'après : la suite part plutôt
    // d'après la dernière rendue, où une nouvelle rangée après elle a sa place.
    const bool auBout = !Vide() && rang > 0 && FinDeTour();
    const QByteArray derniere = auBout ? ordre[suite[rang - 1]] : QByteArray();
    const QByteArray suivante = Vide() || auBout ? QByteArray() : ordre[suite[Vivante(rang)]];
    QHash<QByteArray, std::pair<bool, bool>> marques; // écartée, déjà écartée
    for (std::size_t i = 0; i < ordre.size(); ++i)
        if ((ecartee[i] || deja[i]) && !neuves.contains(ordre[i]))
            marques.insert(ordre[i], {ecartee[i], deja[i]});
    ordre = std::move(nouvel);
    ecartee.assign(ordre.size(), false);
    deja.assign(ordre.size(), false);
    ecartees = 0;
    suite.clear();
    marquees = 0;
    std::size_t place = Absente;
    for (std::size_t i = 0; i < ordre.size(); ++i) {
        if (const auto m = marques.constFind(ordre[i]); m != marques.cend()) {
            ecartee[i] = m->first;
            deja[i] = m->second;
        }
        if (ecartee[i]) {
            ++ecartees;
            continue;
        }
        if (ordre[i] == suivante)
            place = suite.size();
        suite.push_back(i);
        if (ordre[i] == derniere)
            place = suite.size();
    }
    rang = place != Absente ? place : std::min(rang, suite.size());
}

QByteArray TOrdreFixe::Suivante()
{
    rang = Vivante(rang);
    return ordre[suite[rang++]];
}

bool TOrdreFixe::FinDeTour() const
{
    return std::all_of(suite.begin() + std::ptrdiff_t(std::min(rang, suite.size())), suite.end(),
                       [this](std::size_t i) { return ecartee[i]; });
}

bool TOrdreFixe::Ecarte(const QByteArray &chemin)
{
    const std::size_t i = Place(chemin);
    // A repeat must not raise ecartees again, or Vide would miss its equality with ordre.size().
    if (i == Absente || ecartee[i])
        return false;
    ecartee[i] = true;
    ++ecartees;
    // With 5 slots, the third mark triggers it (6 > 5), the second does not (4 < 5).
    if (++marquees * 2 > suite.size())
        Resserre();
    const bool premiere = !deja[i];
    deja[i] = true;
    return premiere;
}

// Presque toujours la dernière rendue ; sinon (une image revenue par Gauche), on la cherche.
std::size_t TOrdreFixe::Place(const QByteArray &chemin) const
{
    if (rang > 0 && rang <= suite.size() && ordre[suite[rang - 1]] == chemin)
        return suite[rang - 1];
    const auto i = std::find(ordre.begin(), ordre.end(), chemin);
    return i == ordre.end() ? Absente : std::size_t(i - ordre.begin());
}

// La première qui n'est pas écartée, de celle-ci en boucle ; il en reste une.
std::size_t TOrdreFixe::Vivante(std::size_t depuis) const
{
    // An empty suite would divide by zero here, and a fully discarded one would loop forever.
    for (depuis %= suite.size(); ecartee[suite[depuis]];)
        depuis = (depuis + 1) % suite.size();
    return depuis;
}

// Les marquées ôtées ensemble ; la prochaine garde sa place parmi les autres.
void TOrdreFixe::Resserre()
{
    std::size_t gardees = 0, nouveau = 0;
    for (std::size_t i = 0; i < suite.size(); ++i) {
        if (i == rang)
            nouveau = gardees;
        if (!ecartee[suite[i]])
            suite[gardees++] = suite[i];
    }
    // With slots 0 to 2 of 5 dropped and rang at 3, rang becomes 0, still on the same image.
    rang = rang >= suite.size() ? gardees : nouveau;
    suite.resize(gardees);
    marquees = 0;
}
