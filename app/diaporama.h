#pragma once

#include "catalogue/catalogue.h"
#include "display/photos.h"
#include "ui_diaporama.h"

#include <QDialog>
#include <QTimer>

class TLibGr;
class TFrmAPropos;

// La boîte de réglages, fenêtre principale : ses commandes et le pilote du diaporama.
class TDiaporama : public QDialog, public TCatalogue
{
    Q_OBJECT
public:
    // Sa création parcourt l'arbre du dossier de départ (vide : le dossier courant).
    // Le mode photo décide des noms retenus.
    explicit TDiaporama(const QByteArray &dossierDepart, const TModePhoto &mode = {},
                        QWidget *parent = nullptr);

    QTimer *horloge;
    quint8 Secondes = 0; // tops depuis la fin de l'effet de l'image en cours

    // Les deux autres fenêtres du programme, reliées au démarrage.
    TLibGr *LibGr = nullptr;
    TFrmAPropos *FrmAPropos = nullptr;

    void horlogeTimer();
    void FormCreate();
    void iBbtQuitterClick();
    void iBbtLancerClick();
    void BitBtn2Click();
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent *evenement) override;
    void showEvent(QShowEvent *evenement) override;
    void closeEvent(QCloseEvent *evenement) override;

private:
    void MontreImageSuivante();
    void FinSpectacle();

    Ui::Diaporama ui;
    QByteArray dossierDepart;
    bool dejaMontree = false;
};
