#include "app/demarrage.h"
#include "app/diaporama.h"
#include "app/ligne.h"

#include <QApplication>
#include <cstdio>

namespace {

int Faute(const QString &message)
{
    std::fprintf(stderr, "pivorelle : %s\nEssayez « pivorelle --help ».\n",
                 message.toLocal8Bit().constData());
    return 2;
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
        return ExecuteListe(avant.Dossier, avant.Options.TousFormats);
    case TLigne::Faute:
        if (!avant.PeutEtreDeQt)
            return Faute(avant.Message);
        break;
    default:
        break;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pivorelle"));
    // Qt a retiré ses propres options : reste la ligne du programme.
    const TLigne ligne = AnalyseLigne(argc, argv);
    if (ligne.mode == TLigne::Faute)
        return Faute(ligne.Message);

    TFenetres fenetres(ligne.Dossier, ligne.Options);
    fenetres.Diaporama->show();
    application.exec();
    return 0;
}
