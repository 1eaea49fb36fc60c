#include "suivi.h"

#include "catalogue/catalogue.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

constexpr uint32_t Evenements = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_CLOSE_WRITE | IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF |
                                IN_UNMOUNT | IN_ONLYDIR | IN_DONT_FOLLOW;
// Le parent d'une racine absente : qu'un dossier y vienne, ou qu'il parte lui-même.
constexpr uint32_t EvenementsDuParent =
    IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_ONLYDIR;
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

bool Dossier(const QByteArray &chemin)
{
    struct stat etat;
    return stat(chemin.constData(), &etat) == 0 && S_ISDIR(etat.st_mode);
}

// Le plus proche parent qui existe d'un chemin absolu (« / » au pire).
QByteArray ParentExistant(QByteArray chemin)
{
    while (chemin.size() > 1) {
        const qsizetype barre = chemin.lastIndexOf('/');
        chemin.truncate(qMax<qsizetype>(barre, 1));
        if (Dossier(chemin))
            break;
    }
    return chemin;
}

// L'heure du dernier changement de l'inode : celle de la création, de la fin de la copie ou
// du renommage qui l'a fait arriver.
std::pair<qint64, qint64> Arrivee(const QByteArray &chemin)
{
    struct stat etat;
    if (lstat(chemin.constData(), &etat) != 0)
        return {0, 0};
    return {qint64(etat.st_ctim.tv_sec), qint64(etat.st_ctim.tv_nsec)};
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
    // Refermés, renommés ou effacés depuis le dernier parcours : là, ils sont neufs. Chacun
    // avec le rang de son dernier évènement, qui départage les arrivées d'un même instant.
    QHash<QByteArray, quint64> reecrits;
    quint64 rang = 0;
    // Les dossiers guettés partis depuis (effacés, déplacés, démontés) : ce qu'on trouve de
    // nouveau à leur place est neuf, même sous les mêmes noms.
    QByteArrayList remplaces;
    bool absente = false;  // la racine n'existe pas
    QByteArray parent;     // son plus proche parent qui existe, guetté
    int guetDuParent = -1; // et son guet
    bool premier = true;   // le premier parcours ne dit pas de neuves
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
        AttendLaRacine();
        OublieLesEcrituresArretees();
        std::vector<QByteArray> chemins;
        chemins.reserve(catalogue.NbElements);
        for (const TElement *e = catalogue.Premier; e; e = e->Suivant)
            if (!enCours.contains(e->Nom))
                chemins.push_back(e->Nom);
        Donne(std::move(chemins));
    }

    void Donne(std::vector<QByteArray> chemins)
    {
        std::vector<QByteArray> neuves;
        if (!premier && (chemins != connue || !reecrits.isEmpty() || !remplaces.isEmpty()))
            neuves = Neuves(chemins);
        premier = false;
        reecrits.clear();
        remplaces.clear();
        if (chemins != connue || !neuves.empty()) {
            connue = chemins;
            change(std::move(chemins), std::move(neuves));
        }
    }

    // Celles qui n'étaient pas dans la liste d'avant, ou qui y repartent comme neuves (une
    // photo refusée, partie ou lue pendant sa copie, retrouve sa chance), dans l'ordre de
    // leur arrivée.
    std::vector<QByteArray> Neuves(const std::vector<QByteArray> &chemins) const
    {
        const QSet<QByteArray> avant(connue.begin(), connue.end());
        const auto remplace = [this](const QByteArray &c) {
            return std::any_of(remplaces.begin(), remplaces.end(), [&c](const QByteArray &d) {
                return c.size() > d.size() && c.startsWith(d) && c[d.size()] == '/';
            });
        };
        struct TVenue
        {
            std::pair<qint64, qint64> Instant; // à la finesse de l'horloge du système de fichiers
            quint64 Rang;                      // l'évènement vu, sinon après
            QByteArray Chemin;
        };
        std::vector<TVenue> venues;
        for (const QByteArray &c : chemins)
            if (!avant.contains(c) || reecrits.contains(c) || remplace(c))
                venues.push_back({Arrivee(c), reecrits.value(c, ~quint64(0)), c});
        std::stable_sort(venues.begin(), venues.end(), [](const TVenue &a, const TVenue &b) {
            return std::tie(a.Instant, a.Rang) < std::tie(b.Instant, b.Rang);
        });
        std::vector<QByteArray> neuves;
        neuves.reserve(venues.size());
        for (TVenue &v : venues)
            neuves.push_back(std::move(v.Chemin));
        return neuves;
    }

    // Une racine absente s'attend depuis son plus proche parent qui existe ; revenue, ce
    // guet n'a plus lieu d'être (il verrait tout ce qui bouge à côté d'elle).
    void AttendLaRacine()
    {
        absente = !Dossier(racine);
        if (inotify < 0)
            return;
        if (guetDuParent >= 0 && !dossierDe.contains(guetDuParent))
            guetDuParent = -1; // parti lui-même
        const QByteArray voulu = absente ? ParentExistant(racine) : QByteArray();
        if (voulu == parent && (guetDuParent >= 0) == !voulu.isEmpty())
            return;
        if (guetDuParent >= 0) {
            inotify_rm_watch(inotify, guetDuParent);
            dossierDe.remove(guetDuParent);
            guetDuParent = -1;
        }
        parent = voulu;
        if (voulu.isEmpty())
            return;
        guetDuParent = inotify_add_watch(inotify, voulu.constData(), EvenementsDuParent);
        if (guetDuParent >= 0)
            dossierDe.insert(guetDuParent, voulu);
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
        if (dossier == dossierDe.cend())
            return;
        if (e.len == 0 && (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)))
            remplaces.append(*dossier);
        if (e.len == 0 || (e.mask & IN_ISDIR))
            return;
        const QByteArray chemin = Joint(*dossier, e.name);
        if ((e.mask & IN_MODIFY) || ((e.mask & IN_CREATE) && !Lien(chemin))) {
            enCours.insert(chemin, THorloge::now());
        } else if (e.mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE)) {
            enCours.remove(chemin);
            reecrits.insert(chemin, ++rang);
        } else if (e.mask & (IN_DELETE | IN_MOVED_FROM)) {
            enCours.remove(chemin);
            reecrits.insert(chemin, ++rang); // revenue avant le parcours, elle sera neuve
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
            // Rien à suivre (la racine absente, vide, démontée) : regardée souvent, un partage
            // remonté ne prévient pas.
            const bool souvent = secours || absente || connue.empty();
            const bool evenement = Attends(souvent ? PeriodeSecours : PeriodeGuettee, arrete);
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
