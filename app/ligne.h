#pragma once

#include "app/options.h"

#include <QByteArray>
#include <QString>

// La ligne de commande : pivorelle [DOSSIER], --help, --version, --list [DOSSIER], et
// le mode photo (--all-formats, --fit), avec le diaporama comme avec la liste, et les
// options du diaporama (--shuffle, --fullscreen, --keys ; --photos pour toutes ; --start,
// --duration, --speed, --once).
struct TLigne
{
    enum Mode { Diaporama, Liste, Aide, Version, Faute };
    Mode mode = Diaporama;
    QByteArray Dossier; // octets tels que tapés ; vide : le dossier courant
    QString Message;    // pour une ligne fautive
    TOptions Options;
    bool Nul = false; // --null : la liste séparée par l'octet nul
    // La faute peut venir d'une option de Qt (un seul tiret) ou de sa valeur : elle ne
    // se juge qu'une fois Qt passé.
    bool PeutEtreDeQt = false;
};

// Lit les arguments d'après la table des options (ligne.cpp) ; ceux de Qt (-platform,
// -style…) ont déjà été retirés, ou le seront par l'application pour le mode diaporama.
TLigne AnalyseLigne(int argc, char **argv);

// L'aide de --help, faite de la même table.
QString TexteAide();

// Le parcours seul : les chemins trouvés sur la sortie standard, un par ligne (ou finis
// par l'octet nul), dans l'ordre de la liste. Rend le code de sortie.
int ExecuteListe(const QByteArray &dossier, bool tousFormats = false, bool nul = false);
