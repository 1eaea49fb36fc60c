#include "diaporama.h"

#include "app/apropos.h"
#include "app/ressources.h"
#include "display/window.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"
#include "platform/hasard.h"
#include "platform/lanceur.h"
#include "platform/minuteries.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>

using namespace Plateforme;

TDiaporama::TDiaporama(const QByteArray &dossierDepart, const TModePhoto &mode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      dossierDepart(dossierDepart)
{
    TousFormats = mode.TousFormats;
    PrepareRessources();
    ui.setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/pivorelle.xpm")));
    horloge = new QTimer(this);
    horloge->setObjectName(QStringLiteral("horloge"));
    horloge->setInterval(1000);
    connect(horloge, &QTimer::timeout, this, &TDiaporama::horlogeTimer);
    connect(ui.iBbtQuitter, &QPushButton::clicked, this, &TDiaporama::iBbtQuitterClick);
    connect(ui.iBbtLancer, &QPushButton::clicked, this, &TDiaporama::iBbtLancerClick);
    connect(ui.BitBtn2, &QPushButton::clicked, this, &TDiaporama::BitBtn2Click);
    connect(ui.BitBtn1, &QPushButton::clicked, this, &TDiaporama::BitBtn1Click);
    FormCreate();
}

void TDiaporama::FormCreate()
{
    Vide();
    // La remontée finale peut échouer : les images trouvées jusque-là restent.
    Protege([this] { Parcours(dossierDepart); });
}

void TDiaporama::iBbtQuitterClick()
{
    horloge->stop();
    close();
}

void TDiaporama::BitBtn1Click()
{
    const QString lisezMoi =
        QCoreApplication::applicationDirPath() + QStringLiteral("/LisezMoi.txt");
    if (!OuvreTexte(lisezMoi))
        MessageErreur(
            QStringLiteral("Impossible de trouver le bloc-notes ou le fichier LisezMoi.txt !"));
}

void TDiaporama::BitBtn2Click()
{
    FrmAPropos->exec();
}

void TDiaporama::iBbtLancerClick()
{
    if (NbElements == 0) {
        MessageErreur(TousFormats ? QStringLiteral("Aucune image n'a été trouvée !")
                                  : QStringLiteral("Aucune image BMP n'a été trouvée !"));
        return;
    }
    hide();
    Reamorce();
    LibGr->ProcPuissant = ui.iChxProcPuissant->isChecked();
    LibGr->Vitesse = static_cast<quint8>(ui.vitesse->LueDansBornes() & 0xFF);
    if (!Protege([this] { MontreImageSuivante(); }))
        FinSpectacle();
}

void TDiaporama::horlogeTimer()
{
    if (LibGr->Arret) {
        FinSpectacle();
        return;
    }
    ++Secondes;
    if (ui.attente->LueDansBornes() != Secondes)
        return;
    horloge->stop();
    if (!Protege([this] { MontreImageSuivante(); }))
        FinSpectacle();
}

// Une image tirée au hasard, chargée, dévoilée par un effet tiré au hasard ; puis
// l'horloge repart pour une durée d'affichage entière.
void TDiaporama::MontreImageSuivante()
{
    LibGr->NomFichier = DonneNom();
    LibGr->Charge();
    LibGr->JoueEffet(static_cast<int>(Aleatoire(26)) + 1);
    Secondes = 0;
    QCoreApplication::processEvents();
    DemarreMinuterie(*horloge);
}

// Le programme n'est jamais laissé sans fenêtre : la boîte revient.
void TDiaporama::FinSpectacle()
{
    horloge->stop();
    LibGr->hide();
    show();
}

void TDiaporama::keyPressEvent(QKeyEvent *evenement)
{
    switch (evenement->key()) {
    case Qt::Key_Escape:
        // Échap ne ferme pas la boîte : elle n'a pas de bouton d'annulation.
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Aucun bouton par défaut : Entrée n'actionne que celui qui a le clavier.
        if (auto *bouton = qobject_cast<QPushButton *>(focusWidget()))
            bouton->click();
        return;
    default:
        QDialog::keyPressEvent(evenement);
    }
}

void TDiaporama::showEvent(QShowEvent *evenement)
{
    // Centrée à sa première apparition seulement ; ensuite elle garde sa place.
    if (!dejaMontree) {
        dejaMontree = true;
        CentreSurEcran(*this);
    }
    QDialog::showEvent(evenement);
}

void TDiaporama::closeEvent(QCloseEvent *evenement)
{
    QDialog::closeEvent(evenement);
    DemandeFin();
}
