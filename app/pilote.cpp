#include "pilote.h"

#include "app/ordre.h"
#include "catalogue/catalogue.h"
#include "images/dateprise.h"

#include "platform/ecran.h"
#include "platform/erreurs.h"
#include "platform/hasard.h"
#include "platform/langue.h"
#include "platform/minuteries.h"
#include "platform/noms.h"

#include <QCoreApplication>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

using namespace Plateforme;

namespace {

// Une première image lue plus vite paraît comme à l'origine, sans fenêtre vide avant elle.
constexpr int AvantFenetreVide = 300; // ms
constexpr std::chrono::microseconds AttenteDUnRefus{200};

// Sur le fil de travail : tout ce qui coûte, jusqu'au format de l'image d'affichage (la
// copie par lignes des effets le veut), et la date de la légende (ses seules métadonnées,
// sans rien décoder). Aucun widget ici.
TLue Lis(const TPilote::TLiseuse &liseuse, const QByteArray &chemin, const TLecture &lecture,
         bool datee)
{
    TLue lue;
    try {
        QImage image = liseuse(chemin, lecture);
        if (image.format() != FormatAffichage)
            image = image.convertToFormat(FormatAffichage);
        if (image.isNull())
            throw std::bad_alloc();
        lue.Image = std::move(image);
        if (const qint64 date = datee ? DatePriseOuFichier(chemin) : 0; date > 0)
            lue.Date = date;
    } catch (const Erreur &e) {
        lue.Erreur = e.Message();
        lue.Raison = e.Raison();
    } catch (const std::bad_alloc &) {
        lue.Erreur = Traduit("Erreurs", "Mémoire insuffisante");
    } catch (const std::exception &e) {
        lue.Erreur = QString::fromLocal8Bit(e.what());
    }
    return lue;
}

// Le chemin (s'il n'y est déjà) et la raison du refus, quand on la sait.
QString Avertissement(const QByteArray &chemin, const QString &message, const QString &raison)
{
    const QString nom = NomEnTexte(chemin);
    // « : » a son espace avant lui en français, pas en anglais.
    const QString paire = Traduit("Ligne", "%1 : %2");
    const QString texte = message.contains(nom) ? message : paire.arg(nom, message);
    return raison.isEmpty() ? texte : paire.arg(texte, raison);
}

} // namespace

TPilote::TPilote(const TCatalogue &catalogue, const TOptions &options, TDuree duree)
    : options(options), duree(std::move(duree)), avertit(DitSurLaSortieDErreur),
      // --once : un tour n'existe que mélangé, ou dans un ordre fixe.
      tirage(catalogue, options.Melange || options.UnTour), catalogue(catalogue)
{
    horloge.setObjectName(QStringLiteral("horloge"));
    horloge.setInterval(1000);
    // Chaque image reste ses secondes, pas à 5 % près.
    horloge.setTimerType(Qt::PreciseTimer);
    rangeur.setMaxThreadCount(1);
    connect(&horloge, &QTimer::timeout, this, &TPilote::Top);
    attenteVide.setSingleShot(true);
    attenteVide.setInterval(AvantFenetreVide);
    connect(&attenteVide, &QTimer::timeout, this, &TPilote::AttenteVide);
    connect(&travailleur, &TTravailleur::Lue, this, &TPilote::Arrivee);
}

TPilote::~TPilote() = default;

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
    RemplaceLaPartie();
}

void TPilote::Disparue(const QByteArray &chemin)
{
    if (chemin == prochaine.Vue.Chemin)
        RemplaceLaPartie();
}

// La suivante, déjà tirée (lue d'avance, peut-être), est partie : une autre à sa place, pas
// une image périmée.
void TPilote::RemplaceLaPartie()
{
    const bool tiree = demandee && prochaine.Indice < 0 && (etat == Affichage || etat == Attente);
    if (tiree && Partie(prochaine.Vue.Chemin) && !tirage.Epuise() && catalogue.NbElements > 0) {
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
    echoue = false;
    libgr->Regle(reglages);
    tirage.Recommence();
    historique.Vide();
    pause = false;
    commandeDifferee = 0;
    veille.Empeche(libgr);
    etat = Attente;
    attenteVide.start();
    Demande(Suivante());
}

void TPilote::Top()
{
    TVeille::Activite();
    if (arret) {
        FinSpectacle();
        return;
    }
    if (pause)
        return;
    ++secondes;
    ++ecoulees;
    const int attente = duree();
    if (attente <= 255 ? attente != secondes : quint32(attente) != ecoulees)
        return;
    horloge.stop();
    if (!TourFini())
        AuTour();
}

// Le cadre de --fit est l'écran tel qu'il est à la lecture de chaque image ; le fond des
// transparences (la couleur de la fenêtre, le noir du plein écran) se prend ici, sur le fil
// de l'interface. Sans --fit, le lecteur sait aussi l'écran : ce qui le couvre lui suffit
// (l'aperçu d'un RAW).
TLecture TPilote::Lecture() const
{
    TLecture lecture{options.TousFormats, ecran ? ecran->size() : QSize(), libgr->CouleurDuFond()};
    if (options.TousFormats)
        lecture.Ecran = ecran ? ecran->size() : Ecran().size();
    return lecture;
}

// La suivante dans l'historique quand on y est revenu ; sinon une image tirée, puis son
// effet, tiré juste après elle depuis le même réamorçage.
TPilote::TProchaine TPilote::Suivante()
{
    if (const int revue = historique.Suivante(); revue >= 0)
        return {historique[revue], revue};
    TVue vue;
    vue.Chemin = tirage.Suivante();
    vue.FinDeTour = tirage.FinDeTour();
    vue.Effet = TireEffet(options.Effets);
    return {vue, -1};
}

void TPilote::Demande(const TProchaine &suivante)
{
    prochaine = suivante;
    // --fit : l'écran est lu une fois pour l'image, qui y est réduite puis placée.
    ecran = options.Ajuste ? std::optional(Ecran()) : std::nullopt;
    prete.reset();
    demandee = true;
    travailleur.Demande([liseuse = liseuse, chemin = suivante.Vue.Chemin, lecture = Lecture(),
                         datee = options.Legende && options.TousFormats](
                            const Photos::TAnnulation &annulation) mutable {
        lecture.Annulation = annulation;
        return Lis(liseuse, chemin, lecture, datee);
    });
    // Un refus (un fichier vide, pas une image) vient aussitôt : pris ici, il évite l'aller et
    // retour par la file d'événements, mais n'est traité qu'au tour suivant de la boucle, qui
    // garde la main entre deux refus.
    if (std::optional<TLue> lue = travailleur.Attends(AttenteDUnRefus)) {
        prete = std::move(*lue);
        QMetaObject::invokeMethod(this, &TPilote::Reprend, Qt::QueuedConnection);
    }
}

void TPilote::Reprend()
{
    if (etat == Attente && prete)
        Montre();
}

// La lecture en cours n'est plus voulue : annulée, son résultat ne viendra pas.
void TPilote::Abandonne()
{
    demandee = false;
    prete.reset();
    travailleur.Abandonne();
}

void TPilote::Arrivee(TLue lue)
{
    if (!demandee)
        return;
    prete = std::move(lue);
    if (etat == Attente)
        Montre();
}

// Les secondes sont écoulées (ou Droite, ou Gauche) : l'image suivante tout de suite si
// elle est lue, sinon dès qu'elle le sera.
void TPilote::AuTour()
{
    etat = Attente;
    if (!prete && demandee)
        prete = travailleur.Prends();
    if (prete)
        Montre();
}

// Échap, un clic et Alt+F4 ont leur fenêtre pendant que la première image se lit.
void TPilote::AttenteVide()
{
    if (etat == Attente)
        libgr->MontreVide();
}

void TPilote::Montre()
{
    TLue lue = std::move(*prete);
    prete.reset();
    demandee = false;
    if (!lue.Erreur.isEmpty()) {
        Echec(lue.Erreur, lue.Raison);
        return;
    }
    const TProchaine montree = prochaine;
    attenteVide.stop();
    etat = Devoilement;
    nomFichier = montree.Vue.Chemin;
    effet = montree.Vue.Effet;
    finDeTour = montree.Vue.FinDeTour;
    historique.Note(montree.Vue, montree.Indice);
    const bool reussi = Protege([&] {
        libgr->Nomme(montree.Vue.Chemin, lue.Date);
        libgr->Charge(std::move(lue.Image), ecran);
        arret = false; // la fenêtre l'efface aussi en se préparant
        libgr->JoueEffet(montree.Vue.Effet);
        // Tirée après l'effet, qui peut lui-même réamorcer le générateur, comme à l'origine.
        Demande(Suivante());
        secondes = 0;
        ecoulees = 0;
        QCoreApplication::processEvents();
        DemarreMinuterie(horloge);
    });
    if (!reussi) {
        echoue = true;
        FinSpectacle();
        return;
    }
    etat = Affichage;
    // Un arrêt demandé pendant l'effet l'emporte sur la touche venue avec lui : le top suivant
    // le prend, comme à l'origine.
    if (const int touche = std::exchange(commandeDifferee, 0); touche && !arret)
        Commande(touche);
}

// Une image illisible, à son tour : à l'origine, le rapport et la fin du diaporama. En mode
// photo, elle est écartée du tirage et de l'historique, dite une fois sur la sortie d'erreur,
// et le tirage suivant suit ; quand toutes ont échoué, le rapport pour la dernière.
void TPilote::Echec(const QString &message, const QString &raison)
{
    const TVue vue = prochaine.Vue;
    // --watch : une image partie entre son choix et sa lecture n'est pas une faute.
    const bool partie = Partie(vue.Chemin);
    bool premiere = true;
    if (options.TousFormats || partie) {
        premiere = tirage.Ecarte(vue.Chemin) && !partie;
        historique.Oublie(vue.Chemin);
    }
    if (partie && tirage.Epuise()) {
        nomFichier = vue.Chemin;
        etat = Repos;
        MessageErreur(options.TousFormats
                          ? Traduit("Diaporama", "Aucune image n'a été trouvée !")
                          : Traduit("Diaporama", "Aucune image BMP n'a été trouvée !"));
        echoue = true;
        FinSpectacle();
        return;
    }
    if (!partie && (!options.TousFormats || tirage.Epuise())) {
        Rapporte(vue.Chemin, message);
        return;
    }
    if (premiere)
        avertit(Avertissement(vue.Chemin, message, raison));
    // --once : la dernière du tour passée (et dite), la montrée avant elle a fini le tour.
    if (options.UnTour && vue.FinDeTour && historique.Position() >= 0) {
        FinSpectacle();
        return;
    }
    Demande(Suivante());
}

bool TPilote::Partie(const QByteArray &chemin) const
{
    return options.Suivi && !QFile::exists(QFile::decodeName(chemin));
}

void TPilote::Rapporte(const QByteArray &chemin, const QString &message)
{
    nomFichier = chemin;
    etat = Repos; // rien ne s'y joue pendant le rapport
    RapportErreur(message);
    echoue = true;
    FinSpectacle();
}

// --keys : Espace arrête le compte des secondes ou le reprend ; Droite montre la suivante
// tout de suite, Gauche la précédente. Pendant un effet, Droite et Gauche attendent sa fin.
void TPilote::Commande(int touche)
{
    // Un arrêt attend son top : ni Droite ni Gauche ne l'effacent en montrant une autre image.
    if (etat == Repos || arret)
        return;
    if (touche == Qt::Key_Space) {
        pause = !pause;
        return;
    }
    if (etat == Devoilement) {
        commandeDifferee = touche;
        return;
    }
    if (touche == Qt::Key_Right)
        Droite();
    else if (touche == Qt::Key_Left)
        Gauche();
}

void TPilote::Droite()
{
    if (etat == Affichage) {
        horloge.stop();
        if (!TourFini())
            AuTour();
    } else if (prochaine.Indice >= 0 && prochaine.Indice < historique.Position()) {
        // En route vers une précédente : la suivante à sa place.
        Abandonne();
        Demande(Suivante());
    }
}

void TPilote::Gauche()
{
    const int precedente = historique.Precedente();
    // Rien avant la première ; déjà demandée, sa lecture continue (une rafale ne la
    // recommence pas).
    if (precedente < 0 || (etat == Attente && prochaine.Indice == precedente))
        return;
    horloge.stop();
    Abandonne();
    Demande({historique[precedente], precedente});
    AuTour();
}

// Échap, un clic ou Alt+F4 : pendant l'affichage, le prochain top les prend, comme à
// l'origine ; quand l'image suivante se fait attendre, tout de suite.
void TPilote::ArretDemande()
{
    arret = true;
    if (etat == Attente)
        FinSpectacle();
}

// --once : après la dernière image du tour, le diaporama finit comme sur Échap.
bool TPilote::TourFini()
{
    if (!options.UnTour || !finDeTour)
        return false;
    FinSpectacle();
    return true;
}

// Le programme n'est jamais laissé sans fenêtre : la boîte revient.
void TPilote::FinSpectacle()
{
    horloge.stop();
    attenteVide.stop();
    Abandonne();
    etat = Repos;
    libgr->hide();
    veille.Permet();
    emit Fini();
}
