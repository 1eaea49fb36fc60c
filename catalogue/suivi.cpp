#include "suivi.h"

#include "catalogue/catalogue.h"

#include <QSet>
#include <cerrno>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uint32_t Evenements = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_CLOSE_WRITE | IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF |
                                IN_UNMOUNT | IN_ONLYDIR | IN_DONT_FOLLOW;
// Un fichier en cours de copie bouge encore : on attend ce calme, jusqu'à ce plafond.
constexpr int Calme = 300;
constexpr int CalmeMax = 3000;
// Le reparcours de secours : sans inotify, souvent ; avec, pour ce qu'il ne voit pas.
constexpr int PeriodeSecours = 5000;
constexpr int PeriodeGuettee = 60000;

} // namespace

struct TSuivi::TEtat
{
    QByteArray racine;
    QByteArrayList fins;
    TChange change;
    int inotify = -1;
    int arret = -1;
    bool secours = false; // inotify absent ou à sa limite
    QSet<QByteArray> guettes;
    std::vector<QByteArray> connue;
    std::thread fil;

    void Reparcourt()
    {
        TCatalogue catalogue;
        catalogue.Fins = fins;
        std::mutex verrou;
        std::vector<QByteArray> dossiers{racine};
        catalogue.AvantLecture = [&](const QByteArray &chemin) {
            const std::lock_guard garde(verrou);
            dossiers.push_back(chemin);
        };
        try {
            catalogue.Reparcours(racine);
        } catch (...) {
            // Un dossier disparu en route : le prochain changement le dira.
        }
        Guette(dossiers);
        std::vector<QByteArray> chemins;
        chemins.reserve(catalogue.NbElements);
        for (const TElement *e = catalogue.Premier; e; e = e->Suivant)
            chemins.push_back(e->Nom);
        if (chemins != connue) {
            connue = chemins;
            change(std::move(chemins));
        }
    }

    void Guette(const std::vector<QByteArray> &dossiers)
    {
        if (inotify < 0)
            return;
        for (const QByteArray &d : dossiers) {
            if (guettes.contains(d))
                continue;
            if (inotify_add_watch(inotify, d.constData(), Evenements) >= 0)
                guettes.insert(d);
            else if (errno == ENOSPC || errno == ENOMEM)
                secours = true;
        }
    }

    // Vrai s'il y avait des évènements (lus et jetés : tout est reparcouru).
    bool Attends(int delai, bool &arrete)
    {
        pollfd p[2] = {{arret, POLLIN, 0}, {inotify, POLLIN, 0}};
        const int n = poll(p, inotify >= 0 ? 2 : 1, delai);
        if (n > 0 && p[0].revents) {
            arrete = true;
            return false;
        }
        if (n <= 0 || !(p[1].revents & POLLIN))
            return false;
        alignas(inotify_event) char tampon[16384];
        while (read(inotify, tampon, sizeof tampon) > 0) {
        }
        // Un dossier guetté disparu ou déplacé : il se guettera de nouveau s'il revient.
        guettes.clear();
        return true;
    }

    void Travaille()
    {
        bool arrete = false;
        while (!arrete) {
            Reparcourt();
            const bool evenement = Attends(secours ? PeriodeSecours : PeriodeGuettee, arrete);
            for (int attendu = 0; evenement && !arrete && attendu < CalmeMax; attendu += Calme)
                if (!Attends(Calme, arrete))
                    break;
        }
    }
};

TSuivi::TSuivi(const QByteArray &absolu, QByteArrayList fins, TChange change, bool guet)
    : etat(std::make_unique<TEtat>())
{
    etat->racine = absolu;
    etat->fins = std::move(fins);
    etat->change = std::move(change);
    etat->inotify = guet ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
    etat->secours = etat->inotify < 0;
    etat->arret = eventfd(0, EFD_CLOEXEC);
    etat->fil = std::thread(&TEtat::Travaille, etat.get());
}

TSuivi::~TSuivi()
{
    const uint64_t un = 1;
    if (write(etat->arret, &un, sizeof un) < 0) {
        // Rien à faire : le fil finira à son prochain réveil.
    }
    etat->fil.join();
    if (etat->inotify >= 0)
        close(etat->inotify);
    close(etat->arret);
}
