// Les journaux de Qt que touchent les lecteurs se taisent ; libpng, libtiff et libjpeg ont
// leurs gestionnaires dans leurs lecteurs. libjxl écrit ses échecs par vfprintf : voir
// __vfprintf_chk.
#include "silence.h"

#include <QLoggingCategory>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string_view>

namespace {

// Sans le mode photo, rien ne change : libjxl garde ses messages.
std::atomic<bool> silence{false};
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

namespace {

// Vrai pour un message de libjxl : « %s:%d: … », dont le fichier est l'une de ses sources.
bool DeLibjxl(const char *format, va_list arguments)
{
    if (!std::string_view(format).starts_with("%s:%d: "))
        return false;
    va_list copie;
    va_copy(copie, arguments);
    const char *source = va_arg(copie, const char *);
    va_end(copie);
    return source && std::string_view(source).find("lib/jxl/") != std::string_view::npos;
}

} // namespace

// libjxl 0.7, tel que Debian le construit, dit chaque échec de décodage sur la sortie d'erreur
// (« ./lib/jxl/decode.cc:1182: frame processing failed ») par un vfprintf fortifié, pris ici
// avant la bibliothèque C : ces seuls messages se taisent, tout autre s'écrit.
extern "C" int __vfprintf_chk(FILE *flux, int drapeau, const char *format, va_list arguments)
{
    using TEcrit = int (*)(FILE *, int, const char *, va_list);
    static const auto ecrit = reinterpret_cast<TEcrit>(dlsym(RTLD_NEXT, "__vfprintf_chk"));
    if (silence && DeLibjxl(format, arguments))
        return 0;
    return ecrit ? ecrit(flux, drapeau, format, arguments) : -1;
}

namespace Photos {

void TaitLesBibliotheques()
{
    static std::once_flag fait;
    std::call_once(fait, [] {
        silence = true;
        filtrePrecedent = QLoggingCategory::installFilter(Filtre);
    });
}

} // namespace Photos
