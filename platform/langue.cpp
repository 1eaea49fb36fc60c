#include "langue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdlib>
#include <string_view>

// Hors de tout espace de noms : Q_INIT_RESOURCE l'exige. La traduction vit dans une
// bibliothèque statique : sans cet appel, l'éditeur de liens la laisse de côté.
static void ChargeTraductions()
{
    Q_INIT_RESOURCE(traductions);
}

namespace Plateforme {
namespace {

bool LocaleFrancaise()
{
    return LangueFrancaiseDe(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                             std::getenv("LANG"));
}

// Chargée une fois (statique locale : sûre entre fils), lue ensuite sans verrou.
struct TLangue
{
    bool francaise = LocaleFrancaise();
    QTranslator programme;

    TLangue()
    {
        ChargeTraductions();
        if (!francaise)
            (void)programme.load(QStringLiteral(":/traductions/pivorelle_en.qm"));
    }
};

TLangue &Langue()
{
    static TLangue langue;
    return langue;
}

} // namespace

bool LangueFrancaiseDe(const char *lcAll, const char *lcMessages, const char *lang)
{
    for (const char *valeur : {lcAll, lcMessages, lang}) {
        if (!valeur || !*valeur)
            continue;
        const std::string_view v(valeur);
        return v == "C" || v == "POSIX" || v.starts_with("C.") || v.starts_with("fr");
    }
    return true; // aucune locale nommée : celle de C
}

bool LangueFrancaise()
{
    return Langue().francaise;
}

QString Traduit(const char *contexte, const char *texte)
{
    const QString traduit = Langue().programme.translate(contexte, texte);
    return traduit.isEmpty() ? QString::fromUtf8(texte) : traduit;
}

void InstalleLangue(QCoreApplication &application)
{
    TLangue &langue = Langue();
    if (!langue.francaise) {
        QCoreApplication::installTranslator(&langue.programme);
        return;
    }
    // Les textes de Qt sont anglais : en français, ceux de qt6-translations-l10n.
    auto *qt = new QTranslator(&application);
    if (qt->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

} // namespace Plateforme
