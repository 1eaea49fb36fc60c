#include "suivi.h"

#include "catalogue/catalogue.h"

#include <QHash>
#include <QSet>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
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
// Un fichier ouvert en écriture sans plus bouger depuis ce temps (un programme arrêté en
// route) est pris tel qu'il est.
constexpr std::chrono::seconds EcritureOubliee{30};

using THorloge = std::chrono::steady_clock;

QByteArray Joint(const QByteArray &dossier, const char *nom)
{
    return dossier.endsWith('/') ? dossier + nom : dossier + '/' + nom;
}

// Un lien se crée d'un coup : personne n'écrit dedans.
bool Lien(const QByteArray &chemin)
{
    struct stat etat;
    return lstat(chemin.constData(), &etat) == 0 && S_ISLNK(etat.st_mode);
}

} // namespace

struct TSuivi::TEtat
{
    QByteArray racine;
    QByteArrayList fins;
    TChange change;
    TPartie partie;
    int inotify = -1;
    int arret = -1;
    bool secours = false; // inotify absent ou à sa limite
    QSet<QByteArray> guettes;
    QHash<int, QByteArray> dossierDe; // le dossier de chaque guet
    // Les fichiers qu'un programme écrit encore (créés ou changés, pas encore refermés),
    // laissés hors de la liste : une copie lente n'est pas lue à moitié.
    QHash<QByteArray, THorloge::time_point> enCours;
    QSet<QByteArray> reecrits; // refermés ou renommés depuis le dernier parcours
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
        OublieLesEcrituresArretees();
        std::vector<QByteArray> chemins;
        chemins.reserve(catalogue.NbElements);
        for (const TElement *e = catalogue.Premier; e; e = e->Suivant)
            if (!enCours.contains(e->Nom))
                chemins.push_back(e->Nom);
        // Un fichier réécrit repart comme neuf, la liste donnée sans lui puis avec lui : une
        // photo refusée (partie, ou lue pendant sa copie) retrouve sa chance.
        if (!reecrits.isEmpty()) {
            std::vector<QByteArray> sans;
            std::copy_if(chemins.begin(), chemins.end(), std::back_inserter(sans),
                         [this](const QByteArray &c) { return !reecrits.contains(c); });
            reecrits.clear();
            Donne(std::move(sans));
        }
        Donne(std::move(chemins));
    }

    void Donne(std::vector<QByteArray> chemins)
    {
        if (chemins != connue) {
            connue = chemins;
            change(std::move(chemins));
        }
    }

    void OublieLesEcrituresArretees()
    {
        const auto avant = THorloge::now() - EcritureOubliee;
        for (auto i = enCours.begin(); i != enCours.end();)
            i = i.value() < avant ? enCours.erase(i) : std::next(i);
    }

    // Ce qu'un évènement dit d'un fichier : en cours d'écriture, fini, parti.
    void Note(const inotify_event &e)
    {
        if (e.mask & IN_IGNORED) {
            dossierDe.remove(e.wd);
            return;
        }
        const auto dossier = dossierDe.constFind(e.wd);
        if (e.len == 0 || (e.mask & IN_ISDIR) || dossier == dossierDe.cend())
            return;
        const QByteArray chemin = Joint(*dossier, e.name);
        if ((e.mask & IN_MODIFY) || ((e.mask & IN_CREATE) && !Lien(chemin))) {
            enCours.insert(chemin, THorloge::now());
        } else if (e.mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE)) {
            enCours.remove(chemin);
            reecrits.insert(chemin);
        } else if (e.mask & (IN_DELETE | IN_MOVED_FROM)) {
            enCours.remove(chemin);
            // Sans attendre le calme ni le parcours : lue d'avance, elle ne paraîtra pas.
            if (partie && (FinitParBmp(chemin) || FinitParUne(chemin, fins)))
                partie(chemin);
        }
    }

    void Guette(const std::vector<QByteArray> &dossiers)
    {
        if (inotify < 0)
            return;
        for (const QByteArray &d : dossiers) {
            if (guettes.contains(d))
                continue;
            // Déjà guetté sous un autre chemin (déplacé) : le même numéro, le chemin à jour.
            if (const int guet = inotify_add_watch(inotify, d.constData(), Evenements); guet >= 0) {
                guettes.insert(d);
                dossierDe.insert(guet, d);
            } else if (errno == ENOSPC || errno == ENOMEM)
                secours = true;
        }
    }

    // Vrai s'il y avait des évènements (notés ; l'arbre est reparcouru).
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
        for (ssize_t lus; (lus = read(inotify, tampon, sizeof tampon)) > 0;)
            for (ssize_t i = 0; i < lus;) {
                const auto *e = reinterpret_cast<const inotify_event *>(tampon + i);
                Note(*e);
                i += ssize_t(sizeof(inotify_event) + e->len);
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

TSuivi::TSuivi(const QByteArray &absolu, QByteArrayList fins, TChange change, TPartie partie,
               bool guet)
    : etat(std::make_unique<TEtat>())
{
    etat->racine = absolu;
    etat->fins = std::move(fins);
    etat->change = std::move(change);
    etat->partie = std::move(partie);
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
