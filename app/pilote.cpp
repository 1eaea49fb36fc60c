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
#include <QSet>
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
        if (datee)
            lue.Date = DateDeLegende(chemin);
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
    : options(options), attend(options.Suivi && options.Demarre), duree(std::move(duree)),
      avertit(DitSurLaSortieDErreur),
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

TPilote::~TPilote()
{
    notification.Arrete();
}

void TPilote::Relie(TLibGr &fenetre)
{
    libgr = &fenetre;
    connect(libgr, &TLibGr::ArretDemande, this, &TPilote::ArretDemande);
    connect(libgr, &TLibGr::ToucheDiaporama, this, &TPilote::Commande);
    connect(libgr, &TLibGr::EchapEnKiosque, this, &TPilote::EchapEnKiosque);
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

void TPilote::Renouvelle(std::vector<QByteArray> rangees, const std::vector<QByteArray> &neuves)
{
    const std::size_t nombre = rangees.size();
    // Sans inotify (un partage), la montrée partie ne se voit qu'ici.
    if (nuit && etat == Affichage && !montreePartie)
        montreePartie = std::find(rangees.begin(), rangees.end(), nomFichier) == rangees.end();
    if (options.Ordre != TOrdre::Tirage && !range) {
        rangement = {};
        range = true;
        tirage.Fixe(std::move(rangees));
    } else {
        tirage.Renouvelle(std::move(rangees), QSet<QByteArray>(neuves.begin(), neuves.end()));
    }
    if (etat == Vide) {
        if (nombre > 0)
            SortDuVide();
        return;
    }
    if (nombre == 0 && attend && etat != Repos) {
        EntreVide();
        return;
    }
    Accueille(neuves, nombre);
    RemplaceLaPartie();
}

void TPilote::Disparue(const QByteArray &chemin)
{
    montreePartie = montreePartie || chemin == nomFichier;
    Oublie(chemin);
    if (chemin == prochaine.Vue.Chemin)
        RemplaceLaPartie();
}

// Les neuves d'un diaporama qui a déjà ses images passent devant, dans l'ordre de leur
// arrivée ; la suivante tirée (lue d'avance, peut-être) les attend. Un dossier revenu tout
// entier repart simplement dans son ordre.
void TPilote::Accueille(const std::vector<QByteArray> &neuves, std::size_t nombre)
{
    if (etat == Repos || neuves.empty() || neuves.size() >= nombre)
        return;
    const bool suivanteNeuve =
        demandee && std::find(neuves.begin(), neuves.end(), prochaine.Vue.Chemin) != neuves.end();
    QSet<QByteArray> deja(arrivees.begin(), arrivees.end());
    if (suivanteNeuve)
        deja.insert(prochaine.Vue.Chemin);
    for (const QByteArray &n : neuves)
        if (!deja.contains(n))
            arrivees.push_back(n);
    // Une neuve déjà en route garde sa place ; une tirée (ou une neuve réécrite depuis sa
    // lecture) la cède.
    const bool enRoute = demandee && prochaine.Indice < 0 && (etat == Affichage || etat == Attente);
    if (!enRoute || (prochaine.Arrivee && !suivanteNeuve))
        return;
    if (suivanteNeuve)
        arrivees.push_front(prochaine.Vue.Chemin);
    else
        devancee = prochaine.Vue;
    Abandonne();
    Demande(Suivante());
}

void TPilote::Oublie(const QByteArray &chemin)
{
    if (const auto i = std::find(arrivees.begin(), arrivees.end(), chemin); i != arrivees.end())
        arrivees.erase(i);
    if (devancee && devancee->Chemin == chemin)
        devancee.reset();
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
    arrivees.clear();
    devancee.reset();
    veille.Empeche(libgr);
    nuit = false;
    if (catalogue.NbElements == 0) {
        EntreVide();
    } else {
        etat = Attente;
        attenteVide.start();
        Demande(Suivante());
    }
    // Lancé la nuit, il attend le jour sans rien montrer.
    if (HorsHeures() && etat != Repos)
        EntreNuit();
}

// --watch --start : plus rien à montrer. L'écran reste noir (hors du plein écran, la fenêtre
// cachée), rien de ce qui est parti ne reste montré ; l'horloge bat toujours.
void TPilote::EntreVide()
{
    attenteVide.stop();
    Abandonne();
    arrivees.clear();
    devancee.reset();
    etat = Vide;
    libgr->MontreNoir();
    emit RienAMontrer();
    notification.Pret(
        Traduit("Notification", "aucune image : le diaporama attend qu'il en arrive"));
    GardeLHorloge();
}

// Sans image à l'écran (l'attente des images, la nuit), l'horloge bat encore : pour voir venir
// le jour, et pour le chien de garde de systemd.
void TPilote::GardeLHorloge()
{
    if (!horloge.isActive() && !Protege([this] { DemarreMinuterie(horloge); })) {
        echoue = true;
        FinSpectacle();
    }
}

// La première image arrivée : un diaporama neuf, dans l'ordre voulu (les images revenues sous
// les mêmes noms n'ont rien d'écarté).
void TPilote::SortDuVide()
{
    if (!nuit)
        horloge.stop();
    tirage.Recommence();
    historique.Vide();
    etat = Attente;
    Demande(Suivante());
}

// --hours : la plage lue à l'heure du jour (celle que les essais fixent).
bool TPilote::HorsHeures() const
{
    return options.Heures && !options.Heures->Ouvert(HeureDuJour());
}

// Hors des heures : l'écran noir, ses inhibitions rendues (le serveur X n'est plus tenu
// éveillé), sous X11 éteint ; l'horloge bat toujours, pour voir venir le jour.
void TPilote::EntreNuit()
{
    nuit = true;
    montreePartie = false;
    libgr->Voile(true);
    notification.Pret(Traduit("Notification", "hors des heures : l'écran noir"));
    veille.Permet();
    veille.Eteint();
    GardeLHorloge();
}

// Le jour revenu, le diaporama reprend où il en était : l'image montrée, ses secondes
// restantes ; une image lue pendant la nuit paraît ; une effacée ne revient pas.
void TPilote::SortDeNuit()
{
    nuit = false;
    veille.Rallume();
    veille.Empeche(libgr);
    if (etat == Affichage && !montreePartie) {
        libgr->Voile(false);
        DitLaMontree();
        return;
    }
    libgr->MontreNoir();
    if (etat == Affichage) {
        horloge.stop();
        if (!TourFini())
            AuTour();
    } else if (etat == Attente) {
        horloge.stop();
        if (prete)
            Montre();
    }
}

void TPilote::Top()
{
    notification.Battement();
    if (!nuit)
        TVeille::Activite();
    if (arret) {
        FinSpectacle();
        return;
    }
    if (HorsHeures() != nuit) {
        nuit ? SortDeNuit() : EntreNuit();
        return;
    }
    if (pause || nuit || etat == Vide)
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
    if (!arrivees.empty()) {
        TVue vue;
        vue.Chemin = arrivees.front();
        arrivees.pop_front();
        Reamorce(); // l'effet tiré comme après un tirage
        vue.Effet = TireEffet(options.Effets);
        return {vue, -1, true};
    }
    if (devancee)
        return {*std::exchange(devancee, std::nullopt), -1};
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
    if (etat == Attente && !nuit)
        libgr->MontreVide();
}

void TPilote::Montre()
{
    // La nuit, une image lue attend le jour ; une illisible est passée tout de suite.
    if (nuit && prete->Erreur.isEmpty())
        return;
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
    montreePartie = false;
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
    DitLaMontree();
    // Un arrêt demandé pendant l'effet l'emporte sur la touche venue avec lui : le top suivant
    // le prend, comme à l'origine.
    if (const int touche = std::exchange(commandeDifferee, 0); touche && !arret)
        Commande(touche);
}

void TPilote::DitLaMontree()
{
    notification.Pret(Traduit("Notification", "montre %1").arg(NomEnTexte(nomFichier)));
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
    // --watch --start : toutes parties ou illisibles, le diaporama attend qu'il en arrive.
    if (attend && (options.TousFormats || partie) && tirage.Epuise()) {
        if (premiere)
            avertit(Avertissement(vue.Chemin, message, raison));
        EntreVide();
        return;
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
    // Sans image (l'attente, la nuit), rien à commander.
    if (etat == Repos || etat == Vide || arret || nuit)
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
    if (etat == Attente || etat == Vide || nuit)
        FinSpectacle();
}

// --kiosk : Échap trois fois en deux secondes vaut l'Échap d'origine ; une touche heurtée
// par mégarde ne finit rien.
void TPilote::EchapEnKiosque()
{
    constexpr auto Fenetre = std::chrono::seconds(2);
    const auto maintenant = std::chrono::steady_clock::now();
    echaps.push_back(maintenant);
    while (maintenant - echaps.front() > Fenetre)
        echaps.pop_front();
    if (echaps.size() < 3)
        return;
    echaps.clear();
    libgr->FormKeyPress(QChar(27));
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
    if (std::exchange(nuit, false))
        veille.Rallume();
    libgr->hide();
    veille.Permet();
    emit Fini();
}
