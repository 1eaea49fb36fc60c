#pragma once

#include "app/options.h"
#include "app/pilote.h"
#include "catalogue/catalogue.h"
#include "catalogue/suivi.h"

#include <QDialog>
#include <memory>

class TLibGr;
class TFrmAPropos;
namespace Ui {
class Diaporama;
}

// La boîte de réglages, fenêtre principale : la liste des images, ses commandes, et le
// pilote du diaporama à qui elle confie le spectacle.
class TDiaporama : public QDialog
{
    Q_OBJECT
public:
    // Sa création parcourt l'arbre du dossier de départ (vide : le dossier courant).
    // Les options décident des noms retenus et de la lecture des images.
    explicit TDiaporama(const QByteArray &dossierDepart, const TOptions &options = {},
                        QWidget *parent = nullptr);
    ~TDiaporama() override;

    TCatalogue Catalogue; // les images trouvées en naissant
    TPilote Pilote;       // qui tient l'horloge d'une seconde

    // Les deux autres fenêtres du programme, créées après elle.
    void Relie(TLibGr &libgr, TFrmAPropos &apropos);

    // Un top de l'horloge du pilote : il lit la durée de la boîte (Attente).
    void horlogeTimer();
    void FormCreate();
    void iBbtQuitterClick();
    void iBbtLancerClick();
    void BitBtn2Click();
    void BitBtn1Click();
    // --start : le diaporama sans la boîte. Faux pour une liste vide, après le message ; avec
    // --watch, une liste vide attend ses images.
    bool Demarre();

protected:
    void keyPressEvent(QKeyEvent *evenement) override;
    void showEvent(QShowEvent *evenement) override;
    void closeEvent(QCloseEvent *evenement) override;

private:
    void DitLesPhotos() const;

    std::unique_ptr<Ui::Diaporama> ui;
    TFrmAPropos *FrmAPropos = nullptr;
    QByteArray dossierDepart;
    bool dejaMontree = false;
    const bool sansBoite;  // --start : la fin du diaporama est celle du programme
    int dureeDemandee = 0; // --duration au-delà de la boîte, tant qu'on n'y touche pas

    void SpectacleFini();
    bool ListeVide();
    QString AucuneImage() const; // le message d'une liste vide
    void Lance();
    int Attente() const;

    // --watch : le catalogue refait, sur le fil de l'interface, de la liste vue par le suivi.
    void Renouvelle(const std::vector<QByteArray> &chemins, std::vector<QByteArray> rangees,
                    const std::vector<QByteArray> &neuves);
    void DitLAttente();
    const TOptions options;
    QByteArray dossierSuivi;       // --watch : son chemin absolu
    bool absentAuDepart = false;   // --watch : le dossier n'existait pas encore
    std::unique_ptr<TSuivi> suivi; // le dernier : son fil s'arrête avant tout le reste
};
