#pragma once

#include <QByteArray>
#include <cstddef>
#include <vector>

// Une image du diaporama : son chemin et l'effet tiré pour elle.
struct TVue
{
    QByteArray Chemin;
    int Effet = 1;
    bool FinDeTour = false; // --once : la dernière du tour
};

// Les images montrées, pour Gauche et Droite : les dernières, et la place de celle qui est
// montrée. Revenir en arrière ne retire rien ; une image nouvellement montrée va au bout.
class THistorique
{
public:
    static constexpr std::size_t Taille = 20; // Gauche remonte jusqu'à tant d'images

    void Vide();
    // La montrée : une revue (par Gauche ou Droite) reprend sa place, une nouvelle s'ajoute au
    // bout et pousse la plus ancienne dehors.
    void Note(const TVue &vue, int indice = -1);
    // Une image passée ne revient pas par Gauche ; la montrée garde sa place.
    void Oublie(const QByteArray &chemin);

    int Position() const { return position; } // -1 : rien encore
    int Nombre() const { return int(vues.size()); }
    const TVue &operator[](int indice) const { return vues[std::size_t(indice)]; }
    // Celle qui suit la montrée quand on y est revenu, celle qui la précède : -1 s'il n'y en a
    // pas.
    int Suivante() const { return position + 1 < Nombre() ? position + 1 : -1; }
    int Precedente() const { return position > 0 ? position - 1 : -1; }

private:
    std::vector<TVue> vues;
    int position = -1;
};
