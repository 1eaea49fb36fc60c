#pragma once

#include "display/copies.h"
#include "display/effets.h"
#include "display/enregistreur.h"
#include "display/legende.h"
#include "display/visu.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

namespace Ui {
class LibGr;
}
class QScreen;

// Ce qu'un diaporama fixe à son lancement, pour tous ses effets.
struct TReglages
{
    bool ProcPuissant = false; // machine rapide : chaque point de rythme attend un top
    quint8 Vitesse = 1;        // pas de dévoilement entre deux points de rythme
};

// Ce que la ligne de commande change à la fenêtre, pour tout le programme.
struct TModeAffichage
{
    bool PleinEcran = false;              // --fullscreen : la fenêtre couvre l'écran, en noir
    bool Touches = false;                 // --keys : Espace, Droite et Gauche vont au pilote
    bool Legende = false;                 // --caption : le nom du fichier (et sa date) dans un coin
    bool Kiosque = false;                 // --kiosk : clics, touches et fermeture sans effet
    int DureeFondu = DureeFonduParDefaut; // --fade : la durée du fondu, en millisecondes
};

// La fenêtre d'affichage : sans bord, à la taille de l'image (jamais plus grande que
// l'écran), centrée ; chaque image y est dévoilée par l'un des effets de la table. Elle garde
// son état : on la règle (constructeur, Regle), on lui donne la photo (Charge), on joue un
// effet (JoueEffet) ; un arrêt demandé se dit par ArretDemande.
class TLibGr : public QWidget, private TEffets
{
    Q_OBJECT
public:
    explicit TLibGr(const TModeAffichage &mode = {}, QWidget *parent = nullptr);
    ~TLibGr() override;

    void Regle(const TReglages &reglages);
    // La photo lue (LitImage), déjà au format d'affichage, devient celle du prochain effet.
    // Avec l'écran pour lequel elle a été lue (--fit), la fenêtre s'y place ; sans lui, sur
    // l'écran tel qu'il est à la préparation.
    void Charge(QImage photo, std::optional<QRect> ecran = std::nullopt);
    // Le fichier de la prochaine image et sa date s'il faut la dire : pour la légende, et son
    // nom seul, sans dossier, pour les lecteurs d'écran.
    void Nomme(const QByteArray &chemin, const QDateTime &date = {});
    void JoueEffet(int n);
    void Prepare();
    // Avant la première image, quand sa lecture se fait attendre : la fenêtre vide.
    void MontreVide();
    // Rien à montrer : en plein écran, tout l'écran en noir ; sinon, la fenêtre cachée.
    void MontreNoir();
    // --hours : la nuit, l'image montrée cachée sous le noir (en plein écran) ou la fenêtre
    // cachée ; le jour, elle revient telle quelle.
    void Voile(bool nuit);
    void Libere();
    void Temporise();
    // L'écran a changé de taille : l'image montrée y reprend sa place, sans être relue.
    void Replace();

    void iTmProcPuissantTimer();
    void FormKeyPress(QChar touche);
    void VisuMouseUp(Qt::MouseButton bouton);

    // Les essais et l'outil de trace y branchent leur enregistreur (nul : aucun).
    void Enregistre(TEnregistreur *enregistreur) { this->enregistreur = enregistreur; }

    // L'image d'affichage avec tout ce que l'effet a dévoilé jusque-là : colonnes, rectangles
    // et tour gagné par une boîte n'y sont copiés qu'au moment de la montrer (peinture,
    // rafraîchissement, ou cette demande).
    const QImage &ImageAJour();

    // Ce que montre l'écran où une photo est transparente : le noir du plein écran, ou la
    // couleur de la fenêtre.
    QColor CouleurDuFond() const;

    // Ce qu'en lisent les essais et les outils.
    const TLegende *Legende() const { return legende; } // nulle sans --caption
    TVisu *Visu() const { return visu; }
    const QTimer *iTmProcPuissant() const { return tmProcPuissant; }
    bool ProcPuissant() const { return procPuissant; }
    bool Arret() const { return arret; }
    bool TopHorloge() const { return topHorloge; }
    quint8 Vitesse() const override { return vitesse; }
    const QImage *Photo() const { return photo.get(); } // nulle hors de Charge … Libere

signals:
    // Échap, un clic ou la fermeture : l'arrêt est demandé.
    void ArretDemande();
    // Espace, Droite ou Gauche, avec --keys.
    void ToucheDiaporama(int touche);
    // --kiosk : Échap, seule touche qui compte (sans ses répétitions).
    void EchapEnKiosque();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;
    void keyPressEvent(QKeyEvent *evenement) override;
    void mouseReleaseEvent(QMouseEvent *evenement) override;
    void closeEvent(QCloseEvent *evenement) override;
    void mouseMoveEvent(QMouseEvent *evenement) override;
    void hideEvent(QHideEvent *evenement) override;

private:
    // La toile des effets.
    int W() const override { return visu->width(); }
    int H() const override { return visu->height(); }
    int P() const override; // la hauteur de la photo
    void ChangeVitesse(quint8 v) override { vitesse = v; }
    void Devoile(const TRect &r) override; // copie un rectangle de la photo sur l'image
    void DevoileBoite(const TRect &r) override;
    void Ligne(int r) override;
    void Colonne(int c) override;
    void Melange(int k, int n, qint64 instant) override;
    qint64 DureeFondu() const override { return qint64(mode.DureeFondu) * 1000000; }
    double FrequenceEcran() const override { return visu->Frequence(); }
    void PointDeFondu(qint64 instant) override;
    bool Interrompu() const override { return arret; }
    void PointDeRythme() override; // Temporise, puis peint ce qui a changé
    void Rafraichit() override;    // peint ce qui a changé, sans attendre

    void DemandeArret();
    void Bouge(const QPoint &ou);
    QRect PlaceDeLImage() const;
    QImage ImageDAvant(const QRect &avant, const QRect &place) const;
    void Place(QRect fenetre, const QRect &ecran);
    void SuitEcran();
    bool ResteMontree() const { return mode.PleinEcran || transparente; }
    void PrepareTransparente();
    void PlaceSurTransparente(const QRect &fenetre, const QRect &ecran);
    void Note(const TRect &r);
    QSize TaillePhoto() const;

    std::unique_ptr<Ui::LibGr> ui;
    TVisu *visu;            // l'image d'affichage, sur toute la fenêtre
    QTimer *tmProcPuissant; // la minuterie de rythme, 1 ms
    QTimer *immobile;       // plein écran : le pointeur se cache au bout d'une seconde
    QPoint pointeur;        // sa dernière place connue, sur le bureau
    TLegende *legende = nullptr;
    QByteArray nom; // le fichier de la photo, pour la légende
    QDateTime date; // et sa date, en mode photo
    const TModeAffichage mode;
    // Sous Wayland, une surface transparente sur tout l'écran, l'image à sa place.
    const bool transparente;
    bool procPuissant = false; // machine rapide : chaque point de rythme attend un top
    bool arret = false;        // demande d'arrêt : Échap ou un clic, jusqu'à Prepare
    bool topHorloge = false;   // un top de la minuterie de rythme est arrivé
    quint8 vitesse = 0;        // pas de dévoilement entre deux points de rythme
    std::unique_ptr<QImage> photo;
    std::optional<QRect> ecranDeLaPhoto;
    QPointer<QScreen> ecranSuivi; // celui dont un changement replace l'image
    TEnregistreur *enregistreur = nullptr;
    TCopies copies;
    bool garde = false; // la préparation garde l'image montrée (le fondu part d'elle)
    QImage avant;       // l'image montrée avant l'effet, à la place de la nouvelle
};
