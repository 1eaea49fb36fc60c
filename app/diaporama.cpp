#include "diaporama.h"

#include "app/apropos.h"
#include "app/ordre.h"
#include "app/ressources.h"
#include "images/formats.h"
#include "platform/dossiers.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"
#include "platform/lanceur.h"
#include "platform/langue.h"
#include "platform/noms.h"
#include "platform/session.h"
#include "ui_diaporama.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <cstdio>
#include <sys/stat.h>

using namespace Plateforme;

TDiaporama::TDiaporama(const QByteArray &dossierDepart, const TOptions &options, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Pilote(Catalogue, options, [this] { return Attente(); }),
      ui(std::make_unique<Ui::Diaporama>()), dossierDepart(dossierDepart),
      sansBoite(options.Demarre), options(options)
{
    (options.TousFormats ? Catalogue.Fins : Catalogue.Comptees) = Photos::FinsDesPhotos();
    PrepareRessources();
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/pivorelle.xpm")));
    if (options.Vitesse > 0)
        ui->vitesse->setValue(options.Vitesse);
    if (options.Duree > 0) {
        ui->attente->setValue(options.Duree);
        if (options.Duree > ui->attente->maximum())
            dureeDemandee = options.Duree;
    }
    // La boîte changée par l'utilisateur reprend la main sur --duration.
    connect(ui->attente, &QSpinBox::valueChanged, this, [this] { dureeDemandee = 0; });
    connect(&Pilote, &TPilote::Fini, this, &TDiaporama::SpectacleFini);
    connect(&Pilote, &TPilote::RienAMontrer, this, &TDiaporama::DitLAttente);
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
    if (options.Suivi)
        dossierSuivi = CheminReel(dossierDepart);
    // --watch : un dossier qui n'existe pas encore (une clé pas encore montée) est attendu,
    // sans la boîte qui dirait qu'il n'existe pas.
    struct stat etat;
    absentAuDepart = !dossierSuivi.isEmpty() &&
                     (stat(dossierSuivi.constData(), &etat) != 0 || !S_ISDIR(etat.st_mode));
    // La remontée finale peut échouer : les images trouvées jusque-là restent.
    if (!absentAuDepart)
        Protege([this] { Catalogue.Parcours(dossierDepart); });
    else if (!sansBoite)
        DitLAttente();
    Pilote.Range();
    if (!dossierSuivi.isEmpty())
        suivi = std::make_unique<TSuivi>(
            dossierSuivi, Catalogue.Fins,
            [this](std::vector<QByteArray> chemins, std::vector<QByteArray> neuves) {
                // Sur le fil du suivi : le rangement s'y fait aussi.
                std::vector<QByteArray> rangees = Range(chemins, options.Ordre);
                QMetaObject::invokeMethod(
                    this,
                    [this, chemins = std::move(chemins), rangees = std::move(rangees),
                     neuves = std::move(neuves)]() mutable {
                        Renouvelle(chemins, std::move(rangees), neuves);
                    },
                    Qt::QueuedConnection);
            },
            [this](const QByteArray &chemin) {
                QMetaObject::invokeMethod(
                    this, [this, chemin] { Pilote.Disparue(chemin); }, Qt::QueuedConnection);
            });
}

void TDiaporama::Renouvelle(const std::vector<QByteArray> &chemins, std::vector<QByteArray> rangees,
                            const std::vector<QByteArray> &neuves)
{
    // Plus rien : avec la boîte, les images manquantes s'écarteront une à une, la dernière
    // dit la fin ; sans elle (--start), le diaporama attend.
    if (chemins.empty() && !sansBoite)
        return;
    Catalogue.Vide();
    for (const QByteArray &c : chemins) {
        const qsizetype barre = c.lastIndexOf('/');
        Catalogue.AjoutElement(c.left(barre), c.mid(barre + 1));
    }
    Pilote.Renouvelle(std::move(rangees), neuves);
}

// Une ligne sur la sortie d'erreur dit l'attente : le dossier absent, ou vide.
void TDiaporama::DitLAttente()
{
    const QString dossier = NomEnTexte(dossierSuivi);
    if (std::exchange(absentAuDepart, false)) {
        Pilote.Avertit(
            Traduit("Diaporama", "%1 Le diaporama l'attend.")
                .arg(Traduit("Catalogue", "Le répertoire %1 n'existe pas !").arg(dossier)));
        return;
    }
    Pilote.Avertit(Traduit("Diaporama", "%1 Le diaporama attend qu'il en arrive dans %2.")
                       .arg(AucuneImage(), dossier));
}

QString TDiaporama::AucuneImage() const
{
    return !Catalogue.Fins.isEmpty() ? Traduit("Diaporama", "Aucune image n'a été trouvée !")
                                     : Traduit("Diaporama", "Aucune image BMP n'a été trouvée !");
}

void TDiaporama::iBbtQuitterClick()
{
    // L'horloge du pilote ne tourne jamais quand la boîte est là.
    Q_ASSERT(!Pilote.Horloge().isActive());
    close();
}

void TDiaporama::BitBtn1Click()
{
    if (!OuvreTexte(QCoreApplication::applicationDirPath() + QLatin1Char('/') + ModeDEmploi()))
        MessageErreur(Traduit("Diaporama",
                              "Impossible de trouver le bloc-notes ou le fichier LisezMoi.txt !"));
}

void TDiaporama::BitBtn2Click()
{
    OuvreSur(*FrmAPropos, *this);
    FrmAPropos->exec();
}

bool TDiaporama::ListeVide()
{
    if (Catalogue.NbElements > 0)
        return false;
    DitLesPhotos();
    MessageErreur(AucuneImage());
    return true;
}

// Des photos que le parcours des bitmaps a passées : la sortie d'erreur dit comment les
// voir ; la boîte garde le message d'origine.
void TDiaporama::DitLesPhotos() const
{
    const quint32 n = Catalogue.PhotosPassees;
    if (n == 0)
        return;
    const QString texte =
        (n == 1 ? Plateforme::Traduit("Diaporama", "pivorelle : aucune image BMP, mais une photo "
                                                   "(JPEG, PNG…) : pivorelle --photos la montre\n")
                : Plateforme::Traduit("Diaporama", "pivorelle : aucune image BMP, mais %1 photos "
                                                   "(JPEG, PNG…) : pivorelle --photos les montre\n")
                      .arg(n));
    std::fputs(texte.toLocal8Bit().constData(), stderr);
}

void TDiaporama::iBbtLancerClick()
{
    if (!ListeVide())
        Lance();
}

void TDiaporama::Lance()
{
    hide();
    Pilote.Lance({ui->iChxProcPuissant->isChecked(),
                  static_cast<quint8>(ui->vitesse->LueDansBornes() & 0xFF)});
}

bool TDiaporama::Demarre()
{
    if (!options.Suivi && ListeVide())
        return false;
    if (Catalogue.NbElements == 0)
        DitLesPhotos();
    Lance();
    return true;
}

void TDiaporama::SpectacleFini()
{
    // Sans boîte, l'erreur se dit aussi par le statut (pour qui relance le cadre photo).
    if (sansBoite && Pilote.Echoue())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    else if (sansBoite)
        DemandeFin();
    else
        show();
}

void TDiaporama::horlogeTimer()
{
    Pilote.Top();
}

// La durée d'affichage, relue à chaque top : --duration au-delà de la boîte, sinon la boîte.
int TDiaporama::Attente() const
{
    return dureeDemandee > 0 ? dureeDemandee : ui->attente->LueDansBornes();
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
