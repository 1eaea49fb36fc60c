#include "demarrage.h"

#include "app/apropos.h"
#include "app/diaporama.h"
#include "display/window.h"

TFenetres::TFenetres(const QByteArray &dossierDepart, const TModePhoto &mode)
{
    Diaporama = std::make_unique<TDiaporama>(dossierDepart, mode);
    LibGr = std::make_unique<TLibGr>();
    LibGr->ModePhoto = mode;
    FrmAPropos = std::make_unique<TFrmAPropos>();
    Diaporama->LibGr = LibGr.get();
    Diaporama->FrmAPropos = FrmAPropos.get();
}

TFenetres::~TFenetres() = default;
