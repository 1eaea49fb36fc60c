// Les journaux de Qt que touchent les lecteurs se taisent ; libpng, libtiff et libjpeg ont
// leurs gestionnaires dans leurs lecteurs.
#include "silence.h"

#include <QLoggingCategory>
#include <mutex>
#include <string_view>

namespace {

QLoggingCategory::CategoryFilter filtrePrecedent = nullptr;

// Les journaux des lecteurs d'images de Qt (et de ses greffons), de ses profils de couleurs
// (un profil illisible laisse les pixels tels quels, sans un mot) et de Qt SVG se taisent.
void Filtre(QLoggingCategory *categorie)
{
    if (filtrePrecedent)
        filtrePrecedent(categorie);
    const std::string_view nom = categorie->categoryName();
    for (std::string_view tue : {"qt.gui.imageio", "qt.gui.icc", "qt.imageformats", "qt.svg"})
        if (nom.starts_with(tue))
            for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
                categorie->setEnabled(type, false);
}

} // namespace

namespace Photos {

void TaitLesBibliotheques()
{
    static std::once_flag fait;
    std::call_once(fait, [] { filtrePrecedent = QLoggingCategory::installFilter(Filtre); });
}

} // namespace Photos
