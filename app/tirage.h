#pragma once

#include <QByteArray>
#include <QSet>
#include <vector>

class TCatalogue;

// Le choix de l'image suivante d'un diaporama. À l'origine, un tirage dans toute la liste
// (DonneNom) ; avec --shuffle, chaque image une fois par tour, dans un ordre tiré au début
// du tour. Une image écartée (illisible, en mode photo) n'est plus tirée de ce diaporama.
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
    // tour suivant avec --shuffle.
    void Renouvelle(std::vector<QByteArray> ordre);
    void Ecarte(const QByteArray &chemin);
    // Toutes les images ont été écartées.
    bool Epuise() const { return !ecartees.isEmpty() && restantes.empty(); }

private:
    void NouveauTour();
    std::vector<QByteArray> Toutes() const; // la liste entière, dans son ordre

    const TCatalogue &catalogue;
    const bool melange;
    QSet<QByteArray> ecartees;
    std::vector<QByteArray> restantes; // la liste sans les écartées, dès la première
    std::vector<QByteArray> tour;      // ce qui reste du tour, la prochaine à la fin
    QByteArray derniere;

    bool fixe = false;
    std::vector<QByteArray> ordreFixe; // toutes les images, dans l'ordre voulu
    std::vector<QByteArray> suiteFixe; // sans les écartées
    std::size_t rangFixe = 0;          // la prochaine dans suiteFixe
};
