#include "pilote.h"

#include "catalogue/catalogue.h"
#include "images/lecture.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"
#include "platform/hasard.h"
#include "platform/minuteries.h"

#include <QCoreApplication>

using namespace Plateforme;

TPilote::TPilote(const TCatalogue &catalogue, const TOptions &options)
    : catalogue(catalogue), options(options)
{
    horloge.setObjectName(QStringLiteral("horloge"));
    horloge.setInterval(1000);
}

void TPilote::Lance(const TReglages &reglages)
{
    Reamorce();
    libgr->Regle(reglages);
    if (!Protege([this] { MontreImageSuivante(); }))
        FinSpectacle();
}

void TPilote::Top(int attente)
{
    if (libgr->Arret) {
        FinSpectacle();
        return;
    }
    ++Secondes;
    if (attente != Secondes)
        return;
    horloge.stop();
    if (!Protege([this] { MontreImageSuivante(); }))
        FinSpectacle();
}

// Le cadre de --fit est l'écran tel qu'il est à la lecture de chaque image.
TLecture TPilote::Lecture() const
{
    return {options.TousFormats, options.Ajuste ? TailleEcran() : QSize(),
            libgr->palette().color(QPalette::Base)};
}

// Une image tirée au hasard, lue, dévoilée par un effet tiré au hasard ; puis l'horloge
// repart pour une durée d'affichage entière.
void TPilote::MontreImageSuivante()
{
    NomFichier = catalogue.DonneNom();
    libgr->Charge(LitImage(NomFichier, Lecture()));
    libgr->JoueEffet(static_cast<int>(Aleatoire(26)) + 1);
    Secondes = 0;
    QCoreApplication::processEvents();
    DemarreMinuterie(horloge);
}

// Le programme n'est jamais laissé sans fenêtre : la boîte revient.
void TPilote::FinSpectacle()
{
    horloge.stop();
    libgr->hide();
    emit Fini();
}
