#include "app/demarrage.h"
#include "app/diaporama.h"
#include "app/ligne.h"
#include "app/travailleur.h"
#include "platform/langue.h"
#include "platform/serveur.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

int Faute(const QString &message)
{
    const QString texte =
        Plateforme::Traduit("Ligne", "pivorelle : %1\nEssayez « pivorelle --help ».\n");
    std::fputs(texte.arg(message).toLocal8Bit().constData(), stderr);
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
    std::fputs(texte.arg(quoi).toLocal8Bit().constData(), stderr);
    return 1;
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

    auto fenetres = std::make_unique<TFenetres>(ligne.Dossier, ligne.Options);
    fenetres->Diaporama->show();
    application.exec();
    // Fenêtres fermées, plus aucune lecture ne commence. Une lecture abandonnée qui tourne
    // encore n'est pas attendue : le programme finit sans défaire ce qu'elle peut toucher
    // (Qt, ses greffons, les bibliothèques des formats).
    fenetres.reset();
    if (TTravailleur::LecturesEnCours() > 0) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
