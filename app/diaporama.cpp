#include "diaporama.h"

#include "app/apropos.h"
#include "app/ressources.h"
#include "display/window.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"
#include "platform/hasard.h"
#include "platform/lanceur.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

using namespace Plateforme;

namespace {

// Comme la boîte numérique d'origine : tout nombre entier se tape, même hors bornes ;
// il n'y est ramené qu'à la perte du clavier ou à la lecture.
class TFrappeEntiere : public QValidator
{
public:
    explicit TFrappeEntiere(QSpinBox *champ) : QValidator(champ), champ(champ) {}

    State validate(QString &texte, int &) const override
    {
        static const QRegularExpression entier(QStringLiteral("^[+-]?[0-9]*$"));
        if (!entier.match(texte).hasMatch())
            return Invalid;
        bool lu = false;
        const int n = texte.toInt(&lu);
        return lu && n >= champ->minimum() && n <= champ->maximum() ? Acceptable : Intermediate;
    }

private:
    QSpinBox *champ;
};

// Un nombre entier hors bornes devient la borne la plus proche ; un autre texte reste.
void RameneDansBornes(QSpinBox &champ)
{
    bool lu = false;
    const int n = champ.text().toInt(&lu);
    if (lu)
        champ.setValue(n);
}

// La valeur lue est toujours dans les bornes : un texte qui n'est pas un nombre donne
// le minimum.
int Valeur(QSpinBox &champ)
{
    RameneDansBornes(champ);
    champ.interpretText();
    return champ.value();
}

} // namespace

TDiaporama::TDiaporama(const QByteArray &dossierDepart, const TModePhoto &mode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      dossierDepart(dossierDepart)
{
    TousFormats = mode.TousFormats;
    PrepareRessources();
    ui.setupUi(this);
    for (QSpinBox *champ : {ui.attente, ui.vitesse}) {
        champ->findChild<QLineEdit *>()->setValidator(new TFrappeEntiere(champ));
        champ->installEventFilter(this);
    }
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
    LibGr->Vitesse = static_cast<quint8>(Valeur(*ui.vitesse) & 0xFF);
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
    if (Valeur(*ui.attente) != Secondes)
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
    horloge->start();
    if (!horloge->isActive())
        throw Erreur(QStringLiteral("Pas assez de timers disponibles"));
}

// Le programme n'est jamais laissé sans fenêtre : la boîte revient.
void TDiaporama::FinSpectacle()
{
    horloge->stop();
    LibGr->hide();
    show();
}

bool TDiaporama::eventFilter(QObject *objet, QEvent *evenement)
{
    // Qt relit le texte tapé en cachant la boîte ; il doit déjà être dans les bornes.
    auto *champ = qobject_cast<QSpinBox *>(objet);
    if (champ && (evenement->type() == QEvent::FocusOut || evenement->type() == QEvent::Hide))
        RameneDansBornes(*champ);
    if (champ && evenement->type() == QEvent::KeyPress) {
        // Entrée n'est pas un caractère permis dans une boîte numérique.
        const int touche = static_cast<QKeyEvent *>(evenement)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(objet, evenement);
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
