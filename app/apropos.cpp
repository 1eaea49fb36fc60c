#include "apropos.h"

#include "platform/ecran.h"

#include <QKeyEvent>

// Les images vivent dans une bibliothèque statique : sans cet appel, l'éditeur de
// liens les laisse de côté.
static void ChargeRessources()
{
    Q_INIT_RESOURCE(pivorelle);
}

TFrmAPropos::TFrmAPropos(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    ChargeRessources();
    ui.setupUi(this);
    ui.Image1->load(QStringLiteral(":/images/banniere.svg"));
    // Seul le bouton Ok prend le clavier.
    ui.Panel1->setFocusPolicy(Qt::NoFocus);
    // Le bouton Ok donne d'abord le résultat OK, puis son propre gestionnaire.
    connect(ui.iBbtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.iBbtOk, &QPushButton::clicked, this, &TFrmAPropos::iBbtOkClick);
    FormCreate();
}

void TFrmAPropos::Init()
{
    ModeInit = true;
}

void TFrmAPropos::iBbtOkClick()
{
    ModeInit = false;
}

void TFrmAPropos::FormCreate()
{
    ModeInit = false;
}

void TFrmAPropos::keyPressEvent(QKeyEvent *evenement)
{
    // Pas de bouton d'annulation : Échap ne fait rien.
    if (evenement->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(evenement);
}

void TFrmAPropos::showEvent(QShowEvent *evenement)
{
    if (!dejaMontree) {
        dejaMontree = true;
        Plateforme::CentreSurEcran(*this);
    }
    QDialog::showEvent(evenement);
}
