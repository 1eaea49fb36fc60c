#pragma once

#include "app/historique.h"
#include "app/options.h"
#include "app/tirage.h"
#include "app/travailleur.h"
#include "display/window.h"
#include "images/lecture.h"
#include "platform/notification.h"
#include "platform/veille.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class TCatalogue;

// Le pilote du diaporama, sans widget : les réglages pris au lancement, l'horloge d'une
// seconde, à lui seul (la boîte n'en donne que la durée, lue à chaque top), et son compte de
// tops, le tirage de l'image et de l'effet. Pendant qu'une image
// est montrée, la suivante est déjà tirée et lue par un fil de travail (une seule
// d'avance) ; son tour venu, elle est donnée à la fenêtre d'affichage, qui la dévoile. Une
// autre demande (Gauche, Droite) annule la lecture qui n'est plus voulue.
class TPilote : public QObject
{
    Q_OBJECT
public:
    // La lecture d'une image, faite hors du fil de l'interface : LitImage, ou ce qu'y mettent
    // les essais et les bancs.
    using TLiseuse = std::function<QImage(const QByteArray &chemin, const TLecture &lecture)>;
    // La durée d'affichage en secondes, que la boîte lit à chaque top.
    using TDuree = std::function<int()>;
    // Une image passée en mode photo : ce qu'on en dit.
    using TAvertissement = std::function<void(const QString &texte)>;

    TPilote(const TCatalogue &catalogue, const TOptions &options, TDuree duree);
    ~TPilote() override;

    // La fenêtre d'affichage, créée après la boîte qui tient le pilote.
    void Relie(TLibGr &fenetre);

    enum TEtat {
        Repos,       // la boîte est là
        Attente,     // le tour de l'image suivante est venu ; sa lecture n'est pas finie
        Devoilement, // son effet se joue
        Affichage,   // elle est entière, l'horloge compte
        Vide, // --watch --start : rien à montrer ; l'écran noir (ou la fenêtre cachée) attend
    };
    TEtat Etat() const { return etat; }
    bool EnPause() const { return pause; }
    // --hours : hors de la plage, le diaporama se tient sur l'écran noir.
    bool Nuit() const { return nuit; }
    // Le fil de travail lit encore (une lecture voulue ou abandonnée).
    bool LectureEnCours() const { return travailleur.Occupe(); }
    // La minuterie d'une seconde, qui ne tourne que pendant l'affichage d'une image entière.
    const QTimer &Horloge() const { return horloge; }
    // Les tops depuis la fin de l'effet de l'image en cours.
    quint8 Secondes() const { return secondes; }
    // Le chemin de l'image montrée, ou de celle qu'on a tenté de lire ; l'effet qui l'a
    // dévoilée.
    const QByteArray &NomFichier() const { return nomFichier; }
    int Effet() const { return effet; }
    // Le dernier diaporama a fini sur une erreur, après son rapport.
    bool Echoue() const { return echoue; }

    // --order name|date : les images se rangent hors du fil de l'interface, dès le parcours
    // fini ; le premier lancement attend le rangement s'il n'est pas fait.
    void Range();

    // --watch : la liste des images a changé (le catalogue est déjà refait), rangée comme
    // le veut --order ; les neuves, dans l'ordre de leur arrivée, sont montrées d'abord, une
    // fois chacune, puis prennent leur place dans l'ordre. Une image vient d'être effacée
    // (avant que la liste ne le dise).
    void Renouvelle(std::vector<QByteArray> rangees, const std::vector<QByteArray> &neuves = {});
    void Disparue(const QByteArray &chemin);
    // Les neuves qui attendent leur tour, la prochaine d'abord.
    const std::deque<QByteArray> &Arrivees() const { return arrivees; }

    // Le lancement : la première image, puis l'horloge. La liste ne doit pas être vide, sauf
    // avec --watch --start : le diaporama attend alors les images.
    void Lance(const TReglages &reglages);
    // Un top : la demande d'arrêt d'abord, puis le compte comparé à la durée d'affichage,
    // lue à ce top même (celle de la boîte, ou de --duration jusqu'à un jour).
    void Top();

    // Ce que les essais et les bancs changent : le compte des tops, la lecture, et où vont
    // les avertissements (la sortie d'erreur sinon).
    void FixeSecondes(quint8 tops) { secondes = tops; }
    void LitAvec(TLiseuse lecture) { liseuse = std::move(lecture); }
    void AvertitPar(TAvertissement avertissement) { avertit = std::move(avertissement); }
    // Une ligne pour la sortie d'erreur (ou ce qu'y mettent les essais).
    void Avertit(const QString &texte) const { avertit(texte); }

signals:
    // Le diaporama est fini : la boîte revient.
    void Fini();
    // --watch --start : plus rien à montrer, le diaporama attend les images.
    void RienAMontrer();

private:
    // La suivante, et sa place dans l'historique (-1 : une image nouvellement tirée).
    struct TProchaine
    {
        TVue Vue;
        int Indice = -1;
        bool Arrivee = false; // une neuve, montrée avant son tour
    };

    // L'image suivante, lue d'avance, et son tour.
    TProchaine Suivante();
    void Demande(const TProchaine &prochaine);
    void Abandonne();
    void Arrivee(TLue lue);
    void Reprend();
    void AttenteVide();
    void EntreVide();
    void SortDuVide();
    void GardeLHorloge();
    bool HorsHeures() const;
    void EntreNuit();
    void SortDeNuit();
    void Accueille(const std::vector<QByteArray> &neuves, std::size_t nombre);
    void Oublie(const QByteArray &chemin);
    void AuTour();
    void Montre();
    void DitLaMontree();
    TLecture Lecture() const;

    // Une image illisible à son tour : le rapport et la fin, ou en mode photo, la suivante.
    void Echec(const QString &message, const QString &raison = {});
    void Rapporte(const QByteArray &chemin, const QString &message);
    bool Partie(const QByteArray &chemin) const; // --watch : le fichier n'est plus là
    void RemplaceLaPartie();

    // --keys : Espace, Droite et Gauche ; pendant un effet, Droite et Gauche attendent sa fin.
    void Commande(int touche);
    void Droite();
    void Gauche();

    // La fin : Échap, un clic, Alt+F4, --once ; avec --kiosk, Échap trois fois.
    void ArretDemande();
    void EchapEnKiosque();
    void FinSpectacle();
    bool TourFini();

    TLibGr *libgr = nullptr;
    const TOptions options;
    const bool attend; // --watch --start : rien à montrer n'est pas une fin
    const TDuree duree;
    TLiseuse liseuse = LitImage;
    TAvertissement avertit;
    QTimer horloge;
    quint8 secondes = 0;
    QByteArray nomFichier;
    int effet = 0;
    bool echoue = false;
    TTirage tirage;
    Plateforme::TVeille veille;
    // Pour systemd (Type=notify) : prêt à la première image, l'image montrée, le battement du
    // chien de garde à chaque top, que seul un diaporama qui avance donne.
    Plateforme::TNotification notification;

    TEtat etat = Repos;
    bool arret = false;         // Échap, un clic ou Alt+F4 depuis la dernière préparation
    std::optional<QRect> ecran; // --fit : l'écran lu pour l'image demandée
    bool pause = false;
    bool nuit = false;          // --hours : hors de la plage
    bool montreePartie = false; // l'image montrée a été effacée (la nuit, elle ne revient pas)
    quint32 ecoulees = 0;       // « secondes » sans boucler, pour les durées au-delà de 255
    bool finDeTour = false;     // --once : la montrée est la dernière du tour
    int commandeDifferee = 0;   // une touche venue pendant un effet, jouée après lui
    std::deque<std::chrono::steady_clock::time_point> echaps; // --kiosk : les dernières Échap

    THistorique historique;

    TProchaine prochaine;
    bool demandee = false; // la lecture de « prochaine » est voulue
    // --watch : les neuves à montrer avant tout tirage, et la tirée qu'elles ont devancée.
    std::deque<QByteArray> arrivees;
    std::optional<TVue> devancee;
    std::optional<TLue> prete;
    TTravailleur travailleur;
    // La première image d'un diaporama se fait attendre : la fenêtre paraît vide avant elle.
    QTimer attenteVide;

    const TCatalogue &catalogue;
    // Le rangement a son fil à lui : les dates se lisent sur ceux de Qt, qu'il attend ; pris
    // parmi eux, il pourrait tenir le seul.
    QThreadPool rangeur;
    QFuture<std::vector<QByteArray>> rangement;
    bool range = false; // l'ordre fixe est donné au tirage
};
