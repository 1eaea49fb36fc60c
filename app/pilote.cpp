#include "pilote.h"

#include "app/ordre.h"
#include "catalogue/catalogue.h"

#include "platform/ecran.h"
#include "platform/erreurs.h"
#include "platform/hasard.h"
#include "platform/minuteries.h"

#include <QCoreApplication>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>

using namespace Plateforme;

namespace {

// Gauche remonte jusqu'à tant d'images.
constexpr std::size_t TailleHistorique = 20;

// Sur le fil de travail : tout ce qui coûte, jusqu'au format de l'image d'affichage (la
// copie par lignes des effets le veut). Aucun widget ici.
TLue Lis(const TPilote::TLecteur &lecteur, const QByteArray &chemin, const TLecture &lecture)
{
    TLue lue;
    try {
        QImage image = lecteur(chemin, lecture);
        if (image.format() != FormatAffichage)
            image = image.convertToFormat(FormatAffichage);
        if (image.isNull())
            throw std::bad_alloc();
        lue.Image = std::move(image);
    } catch (const Erreur &e) {
        lue.Erreur = e.Message();
    } catch (const std::bad_alloc &) {
        lue.Erreur = QStringLiteral("Mémoire insuffisante");
    } catch (const std::exception &e) {
        lue.Erreur = QString::fromLocal8Bit(e.what());
    }
    return lue;
}

void SurLaSortieDErreur(const QString &texte)
{
    std::fprintf(stderr, "pivorelle : %s\n", texte.toLocal8Bit().constData());
}

} // namespace

TPilote::TPilote(const TCatalogue &catalogue, const TOptions &options)
    : Avertit(SurLaSortieDErreur), options(options), tirage(catalogue, options.Melange),
      catalogue(catalogue)
{
    horloge.setObjectName(QStringLiteral("horloge"));
    horloge.setInterval(1000);
    // Chaque image reste ses secondes, pas à 5 % près.
    horloge.setTimerType(Qt::PreciseTimer);
    fil.setMaxThreadCount(1);
    rangeur.setMaxThreadCount(1);
    connect(&surveillant, &QFutureWatcher<TLue>::finished, this, &TPilote::Arrivee);
}

TPilote::~TPilote()
{
    Abandonne();
}

void TPilote::Relie(TLibGr &fenetre)
{
    libgr = &fenetre;
    connect(libgr, &TLibGr::ArretDemande, this, &TPilote::ArretDemande);
    connect(libgr, &TLibGr::ToucheDiaporama, this, &TPilote::Commande);
}

void TPilote::Range()
{
    if (options.Ordre == TOrdre::Tirage || range || rangement.isValid())
        return;
    std::vector<QByteArray> chemins;
    for (const TElement *e = catalogue.Premier; e; e = e->Suivant)
        chemins.push_back(e->Nom);
    rangement = QtConcurrent::run(&rangeur, ::Range, std::move(chemins), options.Ordre, 0);
}

void TPilote::Renouvelle(std::vector<QByteArray> rangees)
{
    if (options.Ordre != TOrdre::Tirage && !range) {
        rangement = {};
        range = true;
        tirage.Fixe(std::move(rangees));
    } else {
        tirage.Renouvelle(std::move(rangees));
    }
    // La suivante, déjà tirée, est partie : une autre à sa place, pas une image périmée.
    const bool tiree = demandee && prochaine.Indice < 0 && (etat == Affichage || etat == Attente);
    if (tiree && !QFile::exists(QFile::decodeName(prochaine.Vue.Chemin)) && !tirage.Epuise() &&
        catalogue.NbElements > 0) {
        Abandonne();
        Demande(Suivante());
    }
}

void TPilote::Lance(const TReglages &reglages)
{
    if (options.Ordre != TOrdre::Tirage && !range) {
        Range();
        tirage.Fixe(rangement.takeResult());
        range = true;
    }
    Reamorce();
    libgr->Regle(reglages);
    tirage.Recommence();
    historique.clear();
    position = -1;
    pause = false;
    commandeDifferee = 0;
    veille.Empeche(libgr);
    etat = Attente;
    Demande(Suivante());
}

void TPilote::Top(int attente)
{
    TVeille::Activite();
    if (arret) {
        FinSpectacle();
        return;
    }
    if (pause)
        return;
    ++Secondes;
    if (attente != Secondes)
        return;
    horloge.stop();
    AuTour();
}

// Le cadre de --fit est l'écran tel qu'il est à la lecture de chaque image ; la couleur de
// la fenêtre se prend ici, sur le fil de l'interface.
TLecture TPilote::Lecture() const
{
    return {options.TousFormats, ecran ? ecran->size() : QSize(),
            libgr->palette().color(QPalette::Base)};
}

// La suivante dans l'historique quand on y est revenu ; sinon une image tirée, puis son
// effet, tiré juste après elle depuis le même réamorçage.
TPilote::TProchaine TPilote::Suivante()
{
    if (position + 1 < int(historique.size()))
        return {historique[std::size_t(position + 1)], position + 1};
    TVue vue;
    vue.Chemin = tirage.Suivante();
    vue.Effet = static_cast<int>(Aleatoire(NombreEffets)) + 1;
    return {vue, -1};
}

void TPilote::Demande(const TProchaine &suivante)
{
    prochaine = suivante;
    // --fit : l'écran est lu une fois pour l'image, qui y est réduite puis placée.
    ecran = options.Ajuste ? std::optional(Ecran()) : std::nullopt;
    prete.reset();
    demandee = true;
    surveillant.setFuture(QtConcurrent::run(&fil, Lis, Lecteur, suivante.Vue.Chemin, Lecture()));
}

// La lecture en cours n'est plus voulue : son résultat sera jeté à son arrivée.
void TPilote::Abandonne()
{
    demandee = false;
    prete.reset();
}

// Le résultat pris au fil de travail, s'il est là.
bool TPilote::Recueille()
{
    QFuture<TLue> lecture = surveillant.future();
    if (!prete && demandee && lecture.isFinished() && lecture.isValid())
        prete = lecture.takeResult();
    return prete.has_value();
}

void TPilote::Arrivee()
{
    if (!demandee) {
        // Abandonnée : l'image ne reste pas en mémoire.
        QFuture<TLue> lecture = surveillant.future();
        if (lecture.isValid())
            lecture.takeResult();
        return;
    }
    if (etat == Attente && Recueille())
        Montre();
}

// Les secondes sont écoulées (ou Droite, ou Gauche) : l'image suivante tout de suite si
// elle est lue, sinon dès qu'elle le sera.
void TPilote::AuTour()
{
    etat = Attente;
    if (Recueille())
        Montre();
}

void TPilote::Montre()
{
    TLue lue = std::move(*prete);
    prete.reset();
    demandee = false;
    if (!lue.Erreur.isEmpty()) {
        Echec(lue.Erreur);
        return;
    }
    const TProchaine montree = prochaine;
    etat = Devoilement;
    NomFichier = montree.Vue.Chemin;
    Effet = montree.Vue.Effet;
    Note(montree);
    const bool reussi = Protege([&] {
        libgr->Charge(std::move(lue.Image), ecran);
        arret = false; // la fenêtre l'efface aussi en se préparant
        libgr->JoueEffet(montree.Vue.Effet);
        // Tirée après l'effet, qui peut lui-même réamorcer le générateur, comme à l'origine.
        Demande(Suivante());
        Secondes = 0;
        QCoreApplication::processEvents();
        DemarreMinuterie(horloge);
    });
    if (!reussi) {
        FinSpectacle();
        return;
    }
    etat = Affichage;
    if (const int touche = std::exchange(commandeDifferee, 0))
        Commande(touche);
}

// Une image illisible, à son tour : à l'origine, le rapport et la fin du diaporama. En mode
// photo, elle est passée et le tirage suivant suit, jusqu'à la dernière image lisible.
void TPilote::Echec(const QString &message)
{
    const QByteArray chemin = prochaine.Vue.Chemin;
    // --watch : une image partie entre son choix et sa lecture n'est pas une faute.
    if (options.Suivi && !QFile::exists(QFile::decodeName(chemin))) {
        tirage.Ecarte(chemin);
        Oublie(chemin);
        if (!tirage.Epuise()) {
            Demande(Suivante());
            return;
        }
        NomFichier = chemin;
        etat = Repos;
        MessageErreur(options.TousFormats ? QStringLiteral("Aucune image n'a été trouvée !")
                                          : QStringLiteral("Aucune image BMP n'a été trouvée !"));
        FinSpectacle();
        return;
    }
    if (options.TousFormats) {
        tirage.Ecarte(chemin);
        Oublie(chemin);
    }
    if (!options.TousFormats || tirage.Epuise()) {
        NomFichier = chemin;
        etat = Repos; // rien ne s'y joue pendant le rapport
        RapportErreur(message);
        FinSpectacle();
        return;
    }
    if (!signalees.contains(chemin)) {
        signalees.insert(chemin);
        Avertit(message.contains(QFile::decodeName(chemin))
                    ? message
                    : QFile::decodeName(chemin) + QStringLiteral(" : ") + message);
    }
    Demande(Suivante());
}

void TPilote::Note(const TProchaine &montree)
{
    if (montree.Indice >= 0) {
        position = montree.Indice;
        return;
    }
    historique.push_back(montree.Vue);
    if (historique.size() > TailleHistorique)
        historique.erase(historique.begin());
    position = int(historique.size()) - 1;
}

// --keys : Espace arrête le compte des secondes ou le reprend ; Droite montre la suivante
// tout de suite, Gauche la précédente. Pendant un effet, Droite et Gauche attendent sa fin.
void TPilote::Commande(int touche)
{
    if (etat == Repos)
        return;
    if (touche == Qt::Key_Space) {
        pause = !pause;
        return;
    }
    if (etat == Devoilement) {
        commandeDifferee = touche;
        return;
    }
    if (touche == Qt::Key_Right) {
        if (etat == Affichage) {
            horloge.stop();
            AuTour();
        }
    } else if (touche == Qt::Key_Left && position > 0) {
        horloge.stop();
        Abandonne();
        Demande({historique[std::size_t(position - 1)], position - 1});
        AuTour();
    }
}

// Une image passée ne revient pas par Gauche ; la montrée garde sa place.
void TPilote::Oublie(const QByteArray &chemin)
{
    int avant = 0;
    for (int i = 0; i < position; ++i)
        avant += historique[std::size_t(i)].Chemin == chemin;
    std::erase_if(historique, [&](const TVue &v) { return v.Chemin == chemin; });
    position = std::min(position - avant, int(historique.size()) - 1);
}

// Échap, un clic ou Alt+F4 : pendant l'affichage, le prochain top les prend, comme à
// l'origine ; quand l'image suivante se fait attendre, tout de suite.
void TPilote::ArretDemande()
{
    arret = true;
    if (etat == Attente)
        FinSpectacle();
}

// Le programme n'est jamais laissé sans fenêtre : la boîte revient.
void TPilote::FinSpectacle()
{
    horloge.stop();
    Abandonne();
    etat = Repos;
    libgr->hide();
    veille.Permet();
    emit Fini();
}
