#include "diaporama.h"

#include "app/apropos.h"
#include "app/ordre.h"
#include "app/ressources.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"
#include "platform/lanceur.h"
#include "ui_diaporama.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <cstdlib>

using namespace Plateforme;

TDiaporama::TDiaporama(const QByteArray &dossierDepart, const TOptions &options, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Pilote(Catalogue, options), horloge(&Pilote.horloge), ui(std::make_unique<Ui::Diaporama>()),
      dossierDepart(dossierDepart), options(options)
{
    Catalogue.TousFormats = options.TousFormats;
    PrepareRessources();
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/pivorelle.xpm")));
    connect(horloge, &QTimer::timeout, this, &TDiaporama::horlogeTimer);
    connect(&Pilote, &TPilote::Fini, this, &QWidget::show);
    connect(ui->iBbtQuitter, &QPushButton::clicked, this, &TDiaporama::iBbtQuitterClick);
    connect(ui->iBbtLancer, &QPushButton::clicked, this, &TDiaporama::iBbtLancerClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TDiaporama::BitBtn2Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TDiaporama::BitBtn1Click);
    FormCreate();
}

TDiaporama::~TDiaporama() = default;

void TDiaporama::Relie(TLibGr &libgr, TFrmAPropos &apropos)
{
    Pilote.Relie(libgr);
    FrmAPropos = &apropos;
}

void TDiaporama::FormCreate()
{
    Catalogue.Vide();
    // Le chemin du suivi se prend avant le parcours, qui change de dossier courant.
    QByteArray absolu;
    if (options.Suivi)
        if (char *reel =
                realpath(dossierDepart.isEmpty() ? "." : dossierDepart.constData(), nullptr)) {
            absolu = reel;
            std::free(reel);
        }
    // La remontée finale peut échouer : les images trouvées jusque-là restent.
    Protege([this] { Catalogue.Parcours(dossierDepart); });
    Pilote.Range();
    if (!absolu.isEmpty())
        suivi = std::make_unique<TSuivi>(
            absolu, options.TousFormats, [this](std::vector<QByteArray> chemins) {
                // Sur le fil du suivi : le rangement s'y fait aussi.
                std::vector<QByteArray> rangees = Range(chemins, options.Ordre);
                QMetaObject::invokeMethod(
                    this,
                    [this, chemins = std::move(chemins), rangees = std::move(rangees)]() mutable {
                        Renouvelle(chemins, std::move(rangees));
                    },
                    Qt::QueuedConnection);
            });
}

void TDiaporama::Renouvelle(const std::vector<QByteArray> &chemins, std::vector<QByteArray> rangees)
{
    // Plus rien : les images manquantes s'écarteront une à une, la dernière dit la fin.
    if (chemins.empty())
        return;
    Catalogue.Vide();
    for (const QByteArray &c : chemins) {
        const qsizetype barre = c.lastIndexOf('/');
        Catalogue.AjoutElement(c.left(barre), c.mid(barre + 1));
    }
    Pilote.Renouvelle(std::move(rangees));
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
    if (Catalogue.NbElements == 0) {
        MessageErreur(Catalogue.TousFormats ? QStringLiteral("Aucune image n'a été trouvée !")
                                            : QStringLiteral("Aucune image BMP n'a été trouvée !"));
        return;
    }
    hide();
    Pilote.Lance({ui->iChxProcPuissant->isChecked(),
                  static_cast<quint8>(ui->vitesse->LueDansBornes() & 0xFF)});
}

void TDiaporama::horlogeTimer()
{
    Pilote.Top(ui->attente->LueDansBornes());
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
