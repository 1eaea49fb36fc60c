#include "eclaireurs.h"

#include "catalogue/catalogue.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>

using namespace Plateforme;

namespace {

// Un chemin plus long ne s'ouvre pas : ce qui s'y trouverait n'est ni retenu ni parcouru.
constexpr qsizetype LimiteChemin = PATH_MAX;
// La lecture en avance s'arrête là, jusqu'à ce que le parcours la rattrape.
constexpr qsizetype AvanceMax = 16 * 1024 * 1024;
// Ce qu'un sous-dossier attendu coûte en mémoire, hors de son nom.
constexpr qsizetype PoidsDossier = sizeof(TDossierLu) + 32;

qsizetype LimiteDescripteurs()
{
    rlimit limite{};
    if (getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
        return 1024;
    return static_cast<qsizetype>(std::min<rlim_t>(limite.rlim_cur, 1 << 20));
}

// Les lectures attendent surtout le noyau ou le disque (un partage réseau, un disque froid) :
// deux fils par processeur permis, huit au moins, seize au plus ; sur deux processeurs, huit
// ne coûtent rien de plus que quatre quand tout est en cache. Aucun sur un seul processeur,
// où ils ne feraient que se relayer.
int EclaireursSelonMachine()
{
    cpu_set_t permis;
    if (sched_getaffinity(0, sizeof permis, &permis) != 0)
        return 0;
    const int processeurs = CPU_COUNT(&permis);
    if (processeurs <= 1)
        return 0;
    return std::clamp(2 * processeurs, 8, 16);
}

int NbEclaireurs(int demande)
{
    // Chaque fil tient un descripteur pendant sa lecture : jamais plus d'un huitième de la limite.
    const int plafond = static_cast<int>(std::min<qsizetype>(LimiteDescripteurs() / 8, 64));
    return std::min(demande < 0 ? EclaireursSelonMachine() : demande, plafond);
}

bool FinitParBarre(const TDossierLu &d)
{
    return !d.Nom.empty() && d.Nom.back() == '/';
}

bool Retenu(const TEntree &e, const QByteArrayList &fins)
{
    return FinitParBmp(e.Nom, e.Longueur) || FinitParUne(e.Nom, e.Longueur, fins);
}

} // namespace

bool TEclaireurs::TAvant::operator()(const TDossierLu *a, const TDossierLu *b) const
{
    // L'ordre du parcours : remonter à deux frères, puis comparer leurs places.
    while (a->Profondeur > b->Profondeur) {
        a = a->Parent;
        if (a == b)
            return false; // b contient a : b d'abord
    }
    while (b->Profondeur > a->Profondeur) {
        b = b->Parent;
        if (a == b)
            return true;
    }
    while (a->Parent != b->Parent) {
        a = a->Parent;
        b = b->Parent;
    }
    return a->Rang < b->Rang;
}

TEclaireurs::TEclaireurs(int racine, const QByteArray &chemin, TRegles regles)
    : regles(std::move(regles)), nbEclaireurs(NbEclaireurs(this->regles.NbEclaireurs)),
      tenusMax(std::clamp<qsizetype>(LimiteDescripteurs() / 4, 4, 256))
{
    this->racine.Nom = chemin.toStdString();
    this->racine.Longueur = chemin.size();
    this->racine.fd = racine;
}

TEclaireurs::~TEclaireurs()
{
    {
        const std::lock_guard garde(verrou);
        fin = true;
    }
    travail.notify_all();
    for (const TTache &f : fils) {
        f.Annule(); // pas encore commencé, il ne commencera pas
        f.Attends();
    }
    // Un parcours interrompu laisse des dossiers ouverts.
    std::vector<TDossierLu *> pile{&racine};
    while (!pile.empty()) {
        TDossierLu *d = pile.back();
        pile.pop_back();
        if (d->fd >= 0)
            FermeDossier(d->fd);
        for (const auto &s : d->SousDossiers)
            if (s)
                pile.push_back(s.get());
    }
}

void TEclaireurs::Attends(TDossierLu &d)
{
    std::unique_lock garde(verrou);
    int aFermer = -1;
    if (d.etat == TDossierLu::Etat::AttendLecture) {
        aLire.erase(&d);
        d.etat = TDossierLu::Etat::EnLecture;
        garde.unlock();
        Lis(d, lecture);
        garde.lock();
        aFermer = Publie(d);
    } else {
        attendu = &d;
        lu.wait(garde, [&] { return d.etat == TDossierLu::Etat::Lu; });
        attendu = nullptr;
    }
    // Ce dossier n'est plus en avance : la lecture peut reprendre si elle attendait.
    const bool plein = enAvance >= AvanceMax;
    enAvance -= d.enAvance;
    d.enAvance = 0;
    if (plein && enAvance < AvanceMax)
        travail.notify_all();
    const bool demarre = fils.empty() && nbEclaireurs > 0 && !aLire.empty();
    garde.unlock();
    if (aFermer >= 0)
        FermeDossier(aFermer);
    // Sans fil libre, un éclaireur attend le sien ; le parcours, lui, n'attend jamais que lui.
    if (demarre)
        for (int i = 0; i < nbEclaireurs; ++i)
            fils.push_back(Reservoir().Confie([this](const TAnnulation &) { Travaille(); }));
    if (d.erreur)
        std::rethrow_exception(std::exchange(d.erreur, nullptr));
}

void TEclaireurs::Travaille()
{
    TLectureDossier lecture;
    std::unique_lock garde(verrou);
    for (;;) {
        ++oisifs;
        travail.wait(garde, [&] { return fin || (!aLire.empty() && enAvance < AvanceMax); });
        --oisifs;
        if (fin)
            return;
        TDossierLu &d = **aLire.begin();
        aLire.erase(aLire.begin());
        d.etat = TDossierLu::Etat::EnLecture;
        garde.unlock();
        Lis(d, lecture);
        garde.lock();
        if (const int aFermer = Publie(d); aFermer >= 0) {
            garde.unlock();
            FermeDossier(aFermer);
            garde.lock();
        }
    }
}

std::string TEclaireurs::CheminRelatif(const TDossierLu &d) const
{
    std::vector<const TDossierLu *> lignee;
    for (const TDossierLu *p = &d; p->Parent; p = p->Parent)
        lignee.push_back(p);
    std::string chemin;
    for (auto p = lignee.rbegin(); p != lignee.rend(); ++p)
        chemin.append(chemin.empty() ? "" : "/").append((*p)->Nom);
    return chemin;
}

// Ouvre et lit le dossier. Son descripteur reste ouvert pour ses sous-dossiers, tant que la
// limite le permet ; sinon ils s'ouvriront depuis la racine.
void TEclaireurs::Lis(TDossierLu &d, TLectureDossier &lecture)
{
    int fd = d.fd;
    try {
        if (d.Parent) {
            if (regles.AvantLecture)
                regles.AvantLecture(QByteArray::fromStdString(
                    racine.Nom + (FinitParBarre(racine) ? "" : "/") + CheminRelatif(d)));
            fd = d.Parent->fd >= 0 ? OuvreDossier(d.Parent->fd, d.Nom.c_str())
                                   : OuvreDossier(racine.fd, CheminRelatif(d).c_str());
            if (fd < 0)
                return; // passé : ni retenu ni parcouru
        }
        Remplit(d, fd, lecture);
    } catch (...) {
        d.erreur = std::current_exception();
        d.Entrees.clear();
        d.SousDossiers.clear();
    }
    if (!d.Parent || fd < 0)
        return; // la racine garde le sien jusqu'au bout
    if (!d.SousDossiers.empty() && ++tenus <= tenusMax) {
        d.fd = fd;
        return;
    }
    if (!d.SousDossiers.empty())
        --tenus;
    FermeDossier(fd);
}

void TEclaireurs::Remplit(TDossierLu &d, int fd, TLectureDossier &lecture)
{
    lecture.Commence(fd);
    TEntree e;
    while (lecture.Suivante(e)) {
        GenreEntree genre = e.Genre;
        const bool image = genre != GenreEntree::Dossier && Retenu(e, regles.Fins);
        // Le nom seul, déjà lu : de quoi dire qu'il y a des photos, sans rien ouvrir.
        if (!image && genre == GenreEntree::Fichier &&
            FinitParUne(e.Nom, e.Longueur, regles.Comptees))
            ++photosPassees;
        // Sans le bon nom, seul un dossier compte ; un lien n'en est jamais un.
        if (!image && genre != GenreEntree::Dossier && genre != GenreEntree::Inconnu)
            continue;
        if (genre == GenreEntree::Lien || genre == GenreEntree::Inconnu)
            genre = Examine(fd, e.Nom);
        if (genre == GenreEntree::Fichier && image)
            Ajoute(d, 'I', e);
        else if (genre == GenreEntree::Dossier)
            Ajoute(d, 'D', e);
    }
}

void TEclaireurs::Ajoute(TDossierLu &d, char genre, const TEntree &e)
{
    // Le chemin complet tel qu'il sera écrit : une image prend toujours une barre, un
    // sous-dossier n'en prend pas derrière la racine du système.
    const bool barre = genre == 'I' || d.Parent || !FinitParBarre(d);
    const qsizetype longueur = d.Longueur + (barre ? 1 : 0) + e.Longueur;
    if (longueur >= LimiteChemin)
        return;
    d.Entrees.append(1, genre).append(e.Nom, static_cast<size_t>(e.Longueur)).append(1, '\0');
    if (genre == 'I')
        return;
    auto &s = *d.SousDossiers.emplace_back(std::make_unique<TDossierLu>());
    s.Parent = &d;
    s.Rang = static_cast<quint32>(d.SousDossiers.size() - 1);
    s.Profondeur = d.Profondeur + 1;
    s.Nom.assign(e.Nom, static_cast<size_t>(e.Longueur));
    s.Longueur = longueur;
}

// Sous le verrou : le dossier est lu, ses sous-dossiers attendent leur tour. Rend le
// descripteur du parent à fermer une fois le verrou rendu (-1 : aucun).
int TEclaireurs::Publie(TDossierLu &d)
{
    int aFermer = -1;
    TDossierLu *parent = d.Parent;
    // Le dernier sous-dossier ouvert, le parent n'a plus besoin du sien.
    if (parent && --parent->aOuvrir == 0 && parent->Parent && parent->fd >= 0) {
        aFermer = std::exchange(parent->fd, -1);
        --tenus;
    }
    try {
        for (const auto &s : d.SousDossiers)
            aLire.insert(s.get());
    } catch (...) {
        // Faute de mémoire, le dossier compte comme illisible et le parcours le dira.
        for (const auto &s : d.SousDossiers)
            aLire.erase(s.get());
        d.erreur = std::current_exception();
        d.Entrees.clear();
        d.SousDossiers.clear();
        if (d.fd >= 0 && d.Parent) {
            FermeDossier(std::exchange(d.fd, -1));
            --tenus;
        }
    }
    d.aOuvrir = static_cast<qsizetype>(d.SousDossiers.size());
    d.enAvance = static_cast<qsizetype>(d.Entrees.capacity()) + d.aOuvrir * PoidsDossier;
    enAvance += d.enAvance;
    d.etat = TDossierLu::Etat::Lu;
    if (&d == attendu)
        lu.notify_one();
    for (qsizetype i = 0, n = std::min<qsizetype>(d.aOuvrir, oisifs); i < n; ++i)
        travail.notify_one();
    return aFermer;
}
