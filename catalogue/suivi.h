#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <functional>
#include <memory>
#include <vector>

// --watch : l'arbre d'un dossier suivi pendant le diaporama, par un fil à lui. Chaque
// dossier est guetté par inotify ; après un changement (et quand plus rien ne bouge depuis
// un instant), l'arbre est reparcouru ; sans inotify ou passé sa limite, et pour les partages
// qui ne préviennent pas, il l'est aussi de loin en loin. Un dossier absent (pas encore là,
// effacé, démonté) est attendu depuis son plus proche parent qui existe, et regardé souvent :
// inotify ne voit pas un partage monté par-dessus.
// Change reçoit, depuis ce fil, la liste entière des images quand elle n'est plus la même
// (vide : le dossier a disparu), et les neuves : celles arrivées depuis la liste d'avant, ou
// qui y repartent comme neuves (réécrites, revenues après leur effacement, dans un dossier
// remplacé), dans l'ordre de leur arrivée ; aucune au premier parcours. Partie, dès
// qu'inotify le dit, le chemin d'une image effacée ou déplacée ailleurs.
class TSuivi
{
public:
    using TChange =
        std::function<void(std::vector<QByteArray> chemins, std::vector<QByteArray> neuves)>;
    using TPartie = std::function<void(const QByteArray &chemin)>;

    // Sans guet (pour les essais) : le seul reparcours de secours, comme passé la limite.
    // fins : celles que le catalogue retient en plus de « .bmp » (TCatalogue::Fins).
    TSuivi(const QByteArray &absolu, QByteArrayList fins, TChange change, TPartie partie = {},
           bool guet = true);
    ~TSuivi(); // arrête le fil et l'attend

    TSuivi(const TSuivi &) = delete;
    TSuivi &operator=(const TSuivi &) = delete;

private:
    struct TEtat;
    std::unique_ptr<TEtat> etat;
};
