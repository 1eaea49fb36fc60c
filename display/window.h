#pragma once

#include "display/copies.h"
#include "display/enregistreur.h"
#include "display/visu.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class LibGr;
}

// Ce qu'un diaporama fixe à son lancement, pour tous ses effets.
struct TReglages
{
    bool ProcPuissant = false; // machine rapide : chaque point de rythme attend un top
    quint8 Vitesse = 1;        // pas de dévoilement entre deux points de rythme
};

// La fenêtre d'affichage : sans bord, à la taille de l'image (jamais plus grande que
// l'écran), centrée ; chaque image y est dévoilée par l'un des 26 effets.
class TLibGr : public QWidget
{
    Q_OBJECT
public:
    explicit TLibGr(QWidget *parent = nullptr);
    ~TLibGr() override;

    TVisu *Visu;               // l'image d'affichage, sur toute la fenêtre
    QTimer *iTmProcPuissant;   // la minuterie de rythme, 1 ms
    bool ProcPuissant = false; // machine rapide : chaque point de rythme attend un top
    bool Arret = false;        // demande d'arrêt : Échap ou un clic
    bool TopHorloge = false;   // un top de la minuterie de rythme est arrivé
    quint8 Vitesse = 0;        // pas de dévoilement entre deux points de rythme
    std::unique_ptr<QImage> Photo;
    bool PleinEcran = false; // --fullscreen : la fenêtre couvre l'écran, en noir
    bool Touches = false;    // --keys : Espace, Droite et Gauche vont au pilote

    void Regle(const TReglages &reglages);
    // La photo lue (LitImage) devient celle du prochain effet.
    void Charge(QImage photo);
    void JoueEffet(int n);
    void Prepare();
    // Avant la première image, quand sa lecture se fait attendre : la fenêtre vide.
    void MontreVide();
    void Libere();
    void Temporise();

    void iTmProcPuissantTimer();
    void FormKeyPress(QChar touche);
    void VisuMouseUp(Qt::MouseButton bouton);

    // Les essais et l'outil de trace y branchent leur enregistreur (nul : aucun).
    void Enregistre(TEnregistreur *enregistreur) { this->enregistreur = enregistreur; }

    // L'image d'affichage avec tout ce que l'effet a dévoilé jusque-là : colonnes, rectangles
    // et tour gagné par une boîte n'y sont copiés qu'au moment de la montrer (peinture,
    // rafraîchissement, ou cette demande).
    const QImage &ImageAJour();

    void EffetDirect();
    // Balayages par lignes et colonnes
    void EffetHautBas();
    void EffetBasHaut();
    void EffetEntrelaceHautBas();
    void EffetEntrelaceBasHaut();
    void EffetEntrelaceHautBasHaut();
    void EffetEntrelaceBasHautBas();
    void EffetGaucheDroite();
    void EffetDroiteGauche();
    void EffetEntrelaceGaucheDroite();
    void EffetEntrelaceDroiteGauche();
    void EffetEntrelaceGaucheDroiteGauche();
    void EffetEntrelaceDroiteGaucheDroite();
    // Balayages convergents et divergents
    void EffetLignesVersMilieu();
    void EffetLignesDepuisMilieu();
    void EffetLignesCroisees();
    void EffetColonnesVersMilieu();
    void EffetColonnesDepuisMilieu();
    void EffetColonnesCroisees();
    void EffetCadreFermant();
    void EffetBoiteOuvrante();
    void EffetGrille();
    // Effets dispersés
    void EffetLignesAleatoires();
    void EffetColonnesAleatoires();
    void EffetQuadrillageAleatoire();
    void EffetPavesAleatoires();

signals:
    // Échap, un clic ou la fermeture : Arret vient d'être levé.
    void ArretDemande();
    // Espace, Droite ou Gauche, quand Touches est vrai.
    void ToucheDiaporama(int touche);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;
    void keyPressEvent(QKeyEvent *evenement) override;
    void mouseReleaseEvent(QMouseEvent *evenement) override;
    void closeEvent(QCloseEvent *evenement) override;

private:
    // Les deux briques de tout effet.
    void Devoile(const TRect &r); // copie un rectangle de la photo sur l'image d'affichage
    void PointDeRythme();         // Temporise, puis peint ce qui a changé
    void Rafraichit();            // peint ce qui a changé, sans attendre
    void Place(QRect fenetre, const QRect &ecran);

    // Une boîte qui contient celle du pas d'avant : seul le tour gagné est copié.
    void DevoileBoite(const TRect &r);
    void Ligne(int r);
    void Colonne(int c);
    void Note(const TRect &r);
    // Point de rythme quand le numéro de rythme est un multiple de Vitesse.
    void Rythme(int numero)
    {
        if (Vitesse != 0 && numero % Vitesse == 0)
            PointDeRythme();
    }

    int W() const { return Visu->width(); }
    int H() const { return Visu->height(); }
    int P() const; // la hauteur de la photo
    QSize TaillePhoto() const;

    void PasseDescendante(int r0);
    void PasseMontante(int r0);
    void PasseDroite(int c0);
    void PasseGauche(int c0);
    void PasseDroiteNumerotee(int c0, int decalage);
    static int DebutImpair(int n) { return n % 2 == 0 ? n - 1 : n - 2; }

    using Effet = void (TLibGr::*)();
    static const Effet Effets[26];

    std::unique_ptr<Ui::LibGr> ui;
    TEnregistreur *enregistreur = nullptr;
    TCopies copies;
};
