#include "ligne.h"
#include "tableligne.h"

#include "catalogue/catalogue.h"
#include "display/effets.h"
#include "platform/erreurs.h"

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <unistd.h>

namespace {

// Ce que l'aide dit des formats des photos ; la table des formats le donnera.
QString AideDesFormats()
{
    return QStringLiteral("retient aussi les photos JPEG, PNG, GIF, WebP, TIFF, HEIC et AVIF "
                          "(.jpg .jpeg .png .gif .webp .tif .tiff .heic .heif .avif, toute "
                          "casse)");
}

QString PrendOrdre(TLigne &ligne, const TValeur &valeur)
{
    int rang = 0;
    const QString faute = valeur.Choix({"random", "shuffle", "name", "date"}, rang);
    if (faute.isEmpty()) {
        ligne.Options.Melange = rang == 1;
        ligne.Options.Ordre = rang == 2 ? TOrdre::Nom : rang == 3 ? TOrdre::Date : TOrdre::Tirage;
    }
    return faute;
}

// Les options, dans l'ordre de l'aide. Une option de plus : sa ligne ici, son champ dans
// TOptions (options.h).
constexpr TOptionLigne Options[] = {
    {.Nom = "--list",
     .Argument = "[DOSSIER]",
     .Aide = "affiche les chemins des images trouvées, un par ligne, sans ouvrir de fenêtre "
             "(sur un terminal, ce qui ne s'imprime pas y devient « ? »)",
     .Allume = [](TLigne &l) { l.mode = TLigne::Liste; }},
    {.Nom = "--null",
     .Aide = "avec --list, finit chaque chemin par l'octet nul au lieu du saut de ligne (pour "
             "xargs -0)",
     .Allume = [](TLigne &l) { l.Nul = true; }},
    {.Nom = "--all-formats",
     .AideFaite = AideDesFormats,
     .Allume = [](TLigne &l) { l.Options.TousFormats = true; }},
    {.Nom = "--fit",
     .Aide = "réduit à la taille de l'écran, proportions gardées, chaque image qui le dépasse ; "
             "les autres restent telles",
     .Allume = [](TLigne &l) { l.Options.Ajuste = true; }},
    {.Nom = "--shuffle",
     .Aide = "montre chaque image une fois, dans un ordre tiré au hasard, avant d'en remontrer "
             "une ; un nouvel ordre à chaque tour",
     .Allume = [](TLigne &l) { l.Options.Melange = true; }},
    {.Nom = "--order",
     .Argument = "ORDRE",
     .Aide = "l'ordre des images : random, le tirage d'origine (par défaut) ; shuffle, comme "
             "--shuffle ; name, par chemin, les nombres comptés comme tels (« 2 » avant "
             "« 10 ») ; date, par date de prise de vue (EXIF, sinon celle du fichier), la plus "
             "ancienne d'abord ; après la dernière, la première revient",
     .Prend = PrendOrdre},
    {.Nom = "--watch",
     .Aide = "suit le dossier pendant le diaporama : les images qui y arrivent s'y joignent en "
             "quelques secondes (avec --shuffle, au tour suivant), celles qui s'en vont le "
             "quittent sans rien dire",
     .Allume = [](TLigne &l) { l.Options.Suivi = true; }},
    {.Nom = "--fullscreen",
     .Aide = "tout l'écran en noir, chaque image au centre",
     .Allume = [](TLigne &l) { l.Options.PleinEcran = true; }},
    {.Nom = "--keys",
     .Aide = "pendant le diaporama : Espace le met en pause et le reprend, Droite montre "
             "l'image suivante, Gauche la précédente",
     .Allume = [](TLigne &l) { l.Options.Touches = true; }},
    {.Nom = "--photos",
     .Aide = "le mode photo entier : --all-formats --fit --fullscreen --shuffle --keys",
     .Allume =
         [](TLigne &l) {
             l.Options = {.TousFormats = true,
                          .Ajuste = true,
                          .Melange = true,
                          .PleinEcran = true,
                          .Touches = true,
                          .Ordre = l.Options.Ordre,
                          .Suivi = l.Options.Suivi};
         }},
    {.Nom = "--help",
     .Aide = "affiche cette aide",
     .Allume = [](TLigne &l) { l.mode = TLigne::Aide; }},
    {.Nom = "-h", .Allume = [](TLigne &l) { l.mode = TLigne::Aide; }},
    {.Nom = "--version",
     .Aide = "affiche la version",
     .Allume = [](TLigne &l) { l.mode = TLigne::Version; }},
};
static_assert(TableJuste(Options));

} // namespace

TLigne AnalyseLigne(int argc, char **argv)
{
    TLigne ligne = LitLigne(Options, argc, argv);
    if (ligne.Nul && ligne.mode == TLigne::Diaporama) {
        ligne.mode = TLigne::Faute;
        ligne.Message = QStringLiteral("l'option --null ne va qu'avec --list");
    }
    return ligne;
}

QString TexteAide()
{
    return QStringLiteral(
               "Utilisation : pivorelle [OPTION]... [DOSSIER]\n"
               "Diaporama des images BMP de DOSSIER et de ses sous-dossiers (par défaut,\n"
               "le dossier courant), chaque image dévoilée par l'un des %1 effets.\n"
               "\n")
               .arg(NombreEffets) +
           AideDe(Options) +
           QStringLiteral("\n"
                          "Les options de Qt (-platform, -display…) sont aussi comprises.\n"
                          "Pendant le diaporama, Échap ou un clic ramène la boîte de réglages.\n");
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
