#pragma once

#include <QByteArray>
#include <QSet>
#include <vector>

// --order name|date : les images dans un ordre donné, parcouru en boucle. Une image écartée
// (illisible, en mode photo) n'y revient plus de ce diaporama ; l'écarter coûte autant pour
// un million d'images que pour dix : elle est marquée, et la suite resserrée quand les
// marquées en font la moitié.
class TOrdreFixe
{
public:
    // Un ordre tout neuf, ou (Renouvelle, --watch) le nouvel ordre du dossier changé : la
    // suivante y garde sa place, les écartées le restent, retrouvées par leur chemin, sauf
    // les neuves.
    void Fixe(std::vector<QByteArray> ordre);
    void Renouvelle(std::vector<QByteArray> ordre, const QSet<QByteArray> &neuves = {});
    // Un nouveau diaporama : toutes, depuis la première.
    void Recommence();

    // Plus rien à montrer (toutes écartées, ou aucune).
    bool Vide() const { return ecartees == ordre.size(); }
    bool Epuise() const { return ecartees > 0 && Vide(); }
    // La suivante ; seulement quand l'ordre n'est pas vide.
    QByteArray Suivante();
    // La dernière rendue finit le tour (les écartées qui restent après elle n'en sont plus).
    bool FinDeTour() const;
    // Vrai la première fois que cette image est écartée, de tous les diaporamas.
    bool Ecarte(const QByteArray &chemin);

private:
    static constexpr std::size_t Absente = ~std::size_t(0);

    std::size_t Place(const QByteArray &chemin) const;
    std::size_t Vivante(std::size_t depuis) const;
    void Resserre();

    std::vector<QByteArray> ordre; // toutes les images, dans l'ordre voulu
    std::vector<bool> ecartee;     // de ce diaporama, par place dans l'ordre
    std::vector<bool> deja;        // de tous les diaporamas
    std::size_t ecartees = 0;
    // Les places dans l'ordre des images qui restent, les dernières écartées comprises.
    std::vector<std::size_t> suite;
    std::size_t marquees = 0; // les écartées encore dans suite
    std::size_t rang = 0;     // la prochaine dans suite
};
