#include "app/demarrage.h"
#include "app/diaporama.h"
#include "app/ligne.h"
#include "app/travailleur.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"
#include "platform/langue.h"
#include "platform/noms.h"
#include "platform/selecteur.h"
#include "platform/serveur.h"
#include "platform/signaux.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

int Faute(const QString &message)
{
    const QString texte =
        Plateforme::Traduit("Ligne", "pivorelle : %1\nEssayez « pivorelle --help ».\n");
    std::fputs(texte.arg(Plateforme::Neutralise(message)).toLocal8Bit().constData(), stderr);
    return 2;
}

// La valeur d'une option de Qt (« -platform xcb », ou avec deux tirets), nulle sans elle.
const char *OptionDeQt(int argc, char **argv, const char *nom)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const char *a = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
        if (std::strcmp(a, nom) == 0)
            return argv[i + 1];
    }
    return nullptr;
}

int SansEcran(const QString &quoi)
{
    const QString texte = Plateforme::Traduit(
        "Ecran", "pivorelle : %1 ; le diaporama demande un écran. --list, --help et --version "
                 "s'en passent.\n");
    std::fputs(texte.arg(Plateforme::Neutralise(quoi)).toLocal8Bit().constData(), stderr);
    return 1;
}

QString EcranAbsent(int numero)
{
    const auto n = QGuiApplication::screens().size();
    return n == 1 ? Plateforme::Traduit("Ligne", "l'écran %1 n'existe pas : il n'y en a qu'un")
                        .arg(numero)
                  : Plateforme::Traduit("Ligne", "l'écran %1 n'existe pas : il n'y en a que %2")
                        .arg(numero)
                        .arg(n);
}

// --start : personne pour répondre à une boîte. Son texte va sur la sortie d'erreur, d'une
// ligne, et le programme finit avec le statut 1 (pour qui le relance), sans fenêtre laissée.
void SansBoites(bool &vue)
{
    Plateforme::Intercepte([&vue](Plateforme::Boite, const QString &texte) {
        Plateforme::DitSurLaSortieDErreur(texte);
        vue = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    });
}

// Le sélecteur de dossiers du bureau, par son portail, sinon celui de Qt. Rend le statut de
// fin quand il ne donne pas de dossier : 0 s'il est annulé.
std::optional<int> ChoisitDossier(QByteArray &dossier)
{
    using Plateforme::TChoixDuBureau;
    const QString titre = Plateforme::Traduit("Choix", "Choisir le dossier des images");
    // Aucune fenêtre n'existe encore : le sélecteur n'en a pas au-dessous de lui (sous Wayland,
    // il faudrait de toute façon l'exporter par xdg-foreign, que Qt 6.4 ne donne pas).
    switch (
        Plateforme::ChoisitAuPortail({}, titre, QFile::encodeName(QDir::currentPath()), dossier)) {
    case TChoixDuBureau::Choisi:
        return std::nullopt;
    case TChoixDuBureau::Annule:
        return 0;
    case TChoixDuBureau::Etranger:
        Plateforme::DitSurLaSortieDErreur(Plateforme::Traduit(
            "Choix", "le sélecteur du bureau n'a pas rendu un dossier de cette machine"));
        return 1;
    case TChoixDuBureau::SansPortail:
        break;
    }
    QFileDialog choix(nullptr, titre, QDir::currentPath());
    choix.setFileMode(QFileDialog::Directory);
    choix.setOption(QFileDialog::ShowDirsOnly);
    // Au centre de l'écran du diaporama, comme la boîte qui suivra (sans place donnée, Qt
    // le mettrait sur l'écran du pointeur). Un sélecteur du bureau se place lui-même.
    choix.setScreen(Plateforme::EcranDuDiaporama());
    choix.adjustSize();
    Plateforme::CentreSurEcran(choix);
    if (choix.exec() != QDialog::Accepted || choix.selectedFiles().isEmpty())
        return 0;
    dossier = QFile::encodeName(choix.selectedFiles().front());
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    // Les modes sans fenêtre d'abord : ils ne demandent pas d'écran.
    const TLigne avant = AnalyseLigne(argc, argv);
    switch (avant.mode) {
    case TLigne::Aide:
        std::fputs(TexteAide().toLocal8Bit().constData(), stdout);
        return 0;
    case TLigne::Version:
        std::puts("Pivorelle 1.0");
        return 0;
    case TLigne::Liste:
        return ExecuteListe(avant.Dossier, avant.Options.TousFormats, avant.Nul);
    case TLigne::Faute:
        if (!avant.PeutEtreDeQt)
            return Faute(avant.Message);
        break;
    default:
        break;
    }

    const char *option = OptionDeQt(argc, argv, "-display");
    const QString manque = Plateforme::EcranManquant(Plateforme::TDemandeEcran::DeLEnvironnement(
        OptionDeQt(argc, argv, "-platform"), option, option != nullptr));
    if (!manque.isEmpty())
        return SansEcran(manque);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pivorelle"));
    Plateforme::InstalleLangue(application);
    // Qt a retiré ses propres options : reste la ligne du programme.
    const TLigne ligne = AnalyseLigne(argc, argv);
    if (ligne.mode == TLigne::Faute)
        return Faute(ligne.Message);
    // Les écrans présents au départ : un numéro de trop est une faute de la ligne.
    if (ligne.Options.Ecran && !Plateforme::ChoisitEcran(ligne.Options.Ecran))
        return Faute(EcranAbsent(ligne.Options.Ecran));

    // --choose sans dossier : celui du sélecteur du bureau, ou rien et la fin.
    QByteArray dossier = ligne.Dossier;
    if (ligne.Options.Choisit && dossier.isEmpty())
        if (const std::optional<int> fin = ChoisitDossier(dossier))
            return *fin;

    bool boiteVue = false;
    if (ligne.Options.Demarre)
        SansBoites(boiteVue);
    // Sans personne devant lui, le cadre s'arrête sur un signal comme sur Échap.
    if (ligne.Options.Demarre || ligne.Options.Kiosque)
        Plateforme::FinSurSignal();
    auto fenetres = std::make_unique<TFenetres>(dossier, ligne.Options);
    if (!ligne.Options.Demarre)
        fenetres->Diaporama->show();
    else if (boiteVue || !fenetres->Diaporama->Demarre())
        return 1; // un dossier absent, rien à montrer : la ligne est dite
    const int fin = application.exec();
    // --start : 1 quand le diaporama a fini sur une erreur ; sans lui, toujours 0.
    const int statut = ligne.Options.Demarre ? fin : 0;
    // Fenêtres fermées, plus aucune lecture ne commence. Une lecture abandonnée qui tourne
    // encore n'est pas attendue : le programme finit sans défaire ce qu'elle peut toucher
    // (Qt, ses greffons, les bibliothèques des formats).
    fenetres.reset();
    if (TTravailleur::LecturesEnCours() > 0) {
        std::fflush(nullptr);
        std::_Exit(statut);
    }
    return statut;
}
