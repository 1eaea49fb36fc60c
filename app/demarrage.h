#pragma once

#include "app/options.h"

#include <QByteArray>
#include <memory>

class TDiaporama;
class TLibGr;
class TFrmAPropos;

// Les trois fenêtres du programme, créées dans cet ordre (la boîte de réglages
// parcourt l'arbre en naissant), reliées entre elles et gardées jusqu'à la fin.
class TFenetres
{
public:
    explicit TFenetres(const QByteArray &dossierDepart, const TOptions &options = {});
    ~TFenetres();

    std::unique_ptr<TDiaporama> Diaporama;
    std::unique_ptr<TLibGr> LibGr;
    std::unique_ptr<TFrmAPropos> FrmAPropos;
};
