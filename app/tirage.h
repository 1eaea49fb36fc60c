#pragma once

#include "app/ordrefixe.h"

#include <QByteArray>
#include <QSet>
#include <vector>

class TCatalogue;

// Le choix de l'image suivante d'un diaporama. À l'origine, un tirage dans toute la liste
// (DonneNom) ; avec --shuffle, chaque image une fois par tour, dans un ordre tiré au début
// du tour. Une image écartée (illisible, en mode photo) n'est plus tirée de ce diaporama ;
// l'écarter coûte autant pour un million d'images que pour dix.
// Chaque choix réamorce d'abord le générateur : le tirage de l'effet le suit.
class TTirage
{
public:
    TTirage(const TCatalogue &catalogue, bool melange) : catalogue(catalogue), melange(melange) {}

    // Un nouveau diaporama : toutes les images, un nouveau tour.
    void Recommence();
    QByteArray Suivante();
    // --order name|date : les images dans cet ordre, en boucle, au lieu du tirage.
    void Fixe(std::vector<QByteArray> ordre);
    // --watch : le catalogue a changé ; ordre est le nouvel ordre fixe (sans ordre fixe, rien).
    // La suivante garde sa place, les disparues sortent du tour, les nouvelles attendent le
    // tour suivant avec --shuffle ; les écartées le restent, retrouvées par leur chemin, sauf
    // les neuves (réécrites, revenues), qui retrouvent leur chance.
    void Renouvelle(std::vector<QByteArray> ordre, const QSet<QByteArray> &neuves = {});
    // Rend vrai la première fois que cette image est écartée, de tous les diaporamas.
    bool Ecarte(const QByteArray &chemin);
    // Toutes les images ont été écartées.
    bool Epuise() const { return fixe ? ordreFixe.Epuise() : ecartees > 0 && restantes.empty(); }
    // Avec --shuffle ou un ordre fixe : la dernière rendue finit son tour (les écartées qui y
    // restent n'en sont plus).
    bool FinDeTour() const;

private:
    static constexpr quint32 Aucune = ~quint32(0);

    void Prepare();
    void NouveauTour();
    void Reindexe(const QSet<QByteArray> &neuves);
    quint32 Indice(const QByteArray &chemin) const;

    const TCatalogue &catalogue;
    const bool melange;
    // La liste entière, dans son ordre, copiée dès qu'un tour ou une écartée la demande ;
    // les autres listes en tiennent les indices.
    std::vector<QByteArray> toutes;
    // Les images qui restent, sans ordre voulu : l'écartée prend la place de la dernière.
    std::vector<quint32> restantes;
    std::vector<quint32> places; // la place de chacune dans restantes, Aucune si écartée
    std::vector<quint32> tour; // ce qui reste du tour, la prochaine à la fin, écartées comprises
    quint32 derniere = Aucune; // la dernière tirée
    quint32 ecartees = 0;
    std::vector<bool> dejaEcartees; // d'un diaporama à l'autre

    bool fixe = false;
    TOrdreFixe ordreFixe;
};
