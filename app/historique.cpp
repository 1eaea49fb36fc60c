/*
 * Keeps a bounded list of shown images and the place of the current one, which moves when entries
 * leave.
 */
#include "historique.h"

#include <algorithm>

void THistorique::Vide()
{
    vues.clear();
    position = -1;
}

void THistorique::Note(const TVue &vue, int indice)
{
    if (indice >= 0) {
        position = indice;
        return;
    }
    vues.push_back(vue);
    if (vues.size() > Taille)
        vues.erase(vues.begin());
    position = Nombre() - 1;
}

void THistorique::Oublie(const QByteArray &chemin)
{
    // Removed entries before the current one pull its place back: at 5 with two gone, it becomes
    // 3.
    int avant = 0;
    for (int i = 0; i < position; ++i)
        avant += vues[std::size_t(i)].Chemin == chemin;
    std::erase_if(vues, [&](const TVue &v) { return v.Chemin == chemin; });
    position = std::min(position - avant, Nombre() - 1);
}
