#pragma once

#include "app/options.h"
#include "app/tirage.h"
#include "display/window.h"
#include "images/lecture.h"
#include "platform/veille.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

class TCatalogue;

// Une image du diaporama : son chemin et l'effet tiré pour elle.
struct TVue
{
    QByteArray Chemin;
    int Effet = 1;
};

// Ce que rend la lecture faite d'avance : l'image au format de l'affichage, ou le
// message qui dit pourquoi elle n'a pu être lue.
struct TLue
{
    QImage Image;
    QString Erreur;
};

// Le pilote du diaporama, sans widget : les réglages pris au lancement, l'horloge d'une
// seconde et son compte de tops, le tirage de l'image et de l'effet. Pendant qu'une image
// est montrée, la suivante est déjà tirée et lue par un fil de travail (une seule
// d'avance) ; son tour venu, elle est donnée à la fenêtre d'affichage, qui la dévoile.
class TPilote : public QObject
{
    Q_OBJECT
public:
    using TLecteur = std::function<QImage(const QByteArray &chemin, const TLecture &lecture)>;

    TPilote(const TCatalogue &catalogue, const TOptions &options);
    ~TPilote() override;

    // La fenêtre d'affichage, créée après la boîte qui tient le pilote.
    void Relie(TLibGr &fenetre);

    QTimer horloge;        // la minuterie d'une seconde ; son top appelle Top
    quint8 Secondes = 0;   // tops depuis la fin de l'effet de l'image en cours
    QByteArray NomFichier; // le chemin de l'image montrée, ou de celle qu'on a tenté de lire
    int Effet = 0;         // l'effet qui l'a dévoilée

    // La lecture, faite hors du fil de l'interface : LitImage, ou ce qu'y mettent les essais.
    TLecteur Lecteur = LitImage;
    // Une image passée en mode photo : le message va là (la sortie d'erreur).
    std::function<void(const QString &)> Avertit;

    enum TEtat {
        Repos,       // la boîte est là
        Attente,     // le tour de l'image suivante est venu ; sa lecture n'est pas finie
        Devoilement, // son effet se joue
        Affichage,   // elle est entière, l'horloge compte
    };
    TEtat Etat() const { return etat; }
    bool EnPause() const { return pause; }
    // Le fil de travail lit encore (une lecture voulue ou abandonnée).
    bool LectureEnCours() const { return fil.activeThreadCount() > 0; }

    // --order name|date : les images se rangent hors du fil de l'interface, dès le parcours
    // fini ; le premier lancement attend le rangement s'il n'est pas fait.
    void Range();

    // --watch : la liste des images a changé (le catalogue est déjà refait), rangée comme
    // le veut --order.
    void Renouvelle(std::vector<QByteArray> rangees);

    // Le lancement : la première image, puis l'horloge. La liste ne doit pas être vide.
    void Lance(const TReglages &reglages);
    // Un top : la demande d'arrêt d'abord, puis le compte comparé à la durée d'affichage,
    // lue par la boîte à ce top même.
    void Top(int attente);

signals:
    // Le diaporama est fini : la boîte revient.
    void Fini();

private:
    // La suivante, et sa place dans l'historique (-1 : une image nouvellement tirée).
    struct TProchaine
    {
        TVue Vue;
        int Indice = -1;
    };

    TProchaine Suivante();
    void Demande(const TProchaine &prochaine);
    void Abandonne();
    bool Recueille();
    void Arrivee();
    void AuTour();
    void Montre();
    void Echec(const QString &message);
    void Note(const TProchaine &montree);
    void Oublie(const QByteArray &chemin);
    void Commande(int touche);
    void ArretDemande();
    void FinSpectacle();
    TLecture Lecture() const;

    TLibGr *libgr = nullptr;
    const TOptions options;
    TTirage tirage;
    Plateforme::TVeille veille;

    TEtat etat = Repos;
    bool arret = false;         // Échap, un clic ou Alt+F4 depuis la dernière préparation
    std::optional<QRect> ecran; // --fit : l'écran lu pour l'image demandée
    bool pause = false;
    int commandeDifferee = 0; // une touche venue pendant un effet, jouée après lui

    // Les images montrées, pour Gauche et Droite ; « position » est celle qui est montrée.
    std::vector<TVue> historique;
    int position = -1;

    TProchaine prochaine;
    bool demandee = false; // la lecture de « prochaine » est voulue
    std::optional<TLue> prete;
    QFutureWatcher<TLue> surveillant;
    QThreadPool fil; // un seul fil : une seule lecture à la fois, même abandonnée
    QSet<QByteArray> signalees;

    const TCatalogue &catalogue;
    // Le rangement a son fil à lui : les dates se lisent sur ceux de Qt, qu'il attend ; pris
    // parmi eux, il pourrait tenir le seul.
    QThreadPool rangeur;
    QFuture<std::vector<QByteArray>> rangement;
    bool range = false; // l'ordre fixe est donné au tirage
};
