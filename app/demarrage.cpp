/*
 * Creates the settings dialog, the display window and the about box, then gives the dialog its
 * links to the other two.
 */
#include "demarrage.h"

#include "app/apropos.h"
#include "app/diaporama.h"
#include "display/window.h"

TFenetres::TFenetres(const QByteArray &dossierDepart, const TOptions &options)
{
    Diaporama = std::make_unique<TDiaporama>(dossierDepart, options);
    LibGr = std::make_unique<TLibGr>(TModeAffichage{.PleinEcran = options.PleinEcran,
                                                    .Touches = options.Touches,
                                                    .Legende = options.Legende,
                                                    .Kiosque = options.Kiosque,
                                                    .DureeFondu = options.DureeFondu});
    FrmAPropos = std::make_unique<TFrmAPropos>();
    Diaporama->Relie(*LibGr, *FrmAPropos);
}

// Defaulted here, where the three types are complete: unique_ptr needs that to delete what the
// header only forward-declares.
TFenetres::~TFenetres() = default;
