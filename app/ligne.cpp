#include "ligne.h"

#include "catalogue/catalogue.h"
#include "display/effets.h"
#include "platform/erreurs.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <unistd.h>

namespace {

bool Option(const char *argument, const char *nom)
{
    return std::strcmp(argument, nom) == 0;
}

} // namespace

TLigne AnalyseLigne(int argc, char **argv)
{
    TLigne ligne;
    bool finOptions = false;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (!finOptions && Option(a, "--")) {
            finOptions = true;
        } else if (!finOptions && (Option(a, "--help") || Option(a, "-h"))) {
            ligne.mode = TLigne::Aide;
            return ligne;
        } else if (!finOptions && Option(a, "--version")) {
            ligne.mode = TLigne::Version;
            return ligne;
        } else if (!finOptions && Option(a, "--list")) {
            ligne.mode = TLigne::Liste;
        } else if (!finOptions && Option(a, "--null")) {
            ligne.Nul = true;
        } else if (!finOptions && Option(a, "--all-formats")) {
            ligne.Options.TousFormats = true;
        } else if (!finOptions && Option(a, "--fit")) {
            ligne.Options.Ajuste = true;
        } else if (!finOptions && Option(a, "--shuffle")) {
            ligne.Options.Melange = true;
        } else if (!finOptions && Option(a, "--fullscreen")) {
            ligne.Options.PleinEcran = true;
        } else if (!finOptions && Option(a, "--keys")) {
            ligne.Options.Touches = true;
        } else if (!finOptions && Option(a, "--photos")) {
            ligne.Options = {.TousFormats = true,
                             .Ajuste = true,
                             .Melange = true,
                             .PleinEcran = true,
                             .Touches = true};
        } else if (!finOptions && a[0] == '-' && a[1] != '\0') {
            ligne.PeutEtreDeQt = ligne.mode != TLigne::Liste && a[1] != '-';
            ligne.mode = TLigne::Faute;
            ligne.Message = QStringLiteral("option inconnue « %1 »").arg(QString::fromLocal8Bit(a));
            return ligne;
        } else {
            // Comme le programme d'origine : le premier paramètre, et rien après lui.
            ligne.Dossier = a;
            break;
        }
    }
    if (ligne.Nul && ligne.mode != TLigne::Liste) {
        ligne.mode = TLigne::Faute;
        ligne.Message = QStringLiteral("l'option --null ne va qu'avec --list");
    }
    return ligne;
}

QString TexteAide()
{
    const QString aide = QStringLiteral(
        "Utilisation : pivorelle [OPTION]... [DOSSIER]\n"
        "Diaporama des images BMP de DOSSIER et de ses sous-dossiers (par défaut,\n"
        "le dossier courant), chaque image dévoilée par l'un des %1 effets.\n"
        "\n"
        "  --list [DOSSIER]  affiche les chemins des images trouvées, un par ligne,\n"
        "                    sans ouvrir de fenêtre (sur un terminal, ce qui ne\n"
        "                    s'imprime pas y devient « ? »)\n"
        "  --null            avec --list, finit chaque chemin par l'octet nul au lieu\n"
        "                    du saut de ligne (pour xargs -0)\n"
        "  --all-formats     retient aussi les photos JPEG, PNG, GIF, WebP, TIFF,\n"
        "                    HEIC et AVIF (.jpg .jpeg .png .gif .webp .tif .tiff\n"
        "                    .heic .heif .avif, toute casse)\n"
        "  --fit             réduit à la taille de l'écran, proportions gardées,\n"
        "                    chaque image qui le dépasse ; les autres restent telles\n"
        "  --shuffle         montre chaque image une fois, dans un ordre tiré au\n"
        "                    hasard, avant d'en remontrer une ; un nouvel ordre à\n"
        "                    chaque tour\n"
        "  --fullscreen      tout l'écran en noir, chaque image au centre\n"
        "  --keys            pendant le diaporama : Espace le met en pause et le\n"
        "                    reprend, Droite montre l'image suivante, Gauche la\n"
        "                    précédente\n"
        "  --photos          le mode photo entier : --all-formats --fit --fullscreen\n"
        "                    --shuffle --keys\n"
        "  --help            affiche cette aide\n"
        "  --version         affiche la version\n"
        "\n"
        "Les options de Qt (-platform, -display…) sont aussi comprises.\n"
        "Pendant le diaporama, Échap ou un clic ramène la boîte de réglages.\n");
    return aide.arg(NombreEffets);
}

namespace {

// Pour un terminal, comme ls et find : ce qui ne s'imprime pas (caractères de commande,
// séquences d'échappement, octets qui ne forment aucun caractère de la langue) y devient
// « ? » ; un nom ne peut ni mener le terminal ni se faire passer pour deux lignes.
QByteArray PourTerminal(const QByteArray &nom)
{
    QByteArray lisible;
    lisible.reserve(nom.size());
    std::mbstate_t etat{};
    const char *p = nom.constData();
    const char *const fin = p + nom.size();
    while (p < fin) {
        wchar_t c = 0;
        const size_t n = std::mbrtowc(&c, p, static_cast<size_t>(fin - p), &etat);
        if (n == 0 || n > static_cast<size_t>(fin - p)) { // invalide, coupé, ou nul
            lisible += '?';
            etat = {};
            ++p;
            continue;
        }
        if (std::iswprint(static_cast<wint_t>(c)))
            lisible.append(p, static_cast<qsizetype>(n));
        else
            lisible += '?';
        p += n;
    }
    return lisible;
}

} // namespace

int ExecuteListe(const QByteArray &dossier, bool tousFormats, bool nul)
{
    bool echec = false;
    Plateforme::Intercepte([&echec](Plateforme::Boite, const QString &texte) {
        std::fprintf(stderr, "pivorelle : %s\n", texte.toLocal8Bit().constData());
        echec = true;
    });
    TCatalogue catalogue;
    catalogue.TousFormats = tousFormats;
    if (!Plateforme::Protege([&] { catalogue.Parcours(dossier); }))
        echec = true;
    // Les octets tels quels pour un autre programme : un nom qui n'est pas de l'UTF-8 reste
    // intact ; --null les sépare par l'octet nul, le seul qu'aucun chemin ne contient.
    const bool terminal = isatty(STDOUT_FILENO);
    if (terminal)
        std::setlocale(LC_CTYPE, "");
    for (const TElement *e = catalogue.Premier; e; e = e->Suivant) {
        const QByteArray nom = terminal ? PourTerminal(e->Nom) : e->Nom;
        std::fwrite(nom.constData(), 1, static_cast<size_t>(nom.size()), stdout);
        std::fputc(nul ? '\0' : '\n', stdout);
    }
    Plateforme::Intercepte({});
    // Une écriture manquée en route (disque plein) compte autant que la dernière.
    const bool ecrit = std::fflush(stdout) == 0 && !std::ferror(stdout);
    return ecrit && !echec ? 0 : 1;
}
