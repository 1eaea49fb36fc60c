#include "apropos.h"

#include "app/ressources.h"

#include "platform/ecran.h"
#include "ui_apropos.h"

#include <QKeyEvent>

TFrmAPropos::TFrmAPropos(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(std::make_unique<Ui::FrmAPropos>())
{
    PrepareRessources();
    ui->setupUi(this);
    ui->Image1->load(QStringLiteral(":/images/banniere.svg"));
    // Seul le bouton Ok prend le clavier.
    ui->Panel1->setFocusPolicy(Qt::NoFocus);
    // Le bouton Ok donne d'abord le résultat OK, puis son propre gestionnaire.
    connect(ui->iBbtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->iBbtOk, &QPushButton::clicked, this, &TFrmAPropos::iBbtOkClick);
    FormCreate();
}

TFrmAPropos::~TFrmAPropos() = default;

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
