/*
 * Reads the command line into a TLigne, composes the help text and runs the list mode. One
 * constexpr table feeds both the parsing and the help: a row has either an Allume, which sets
 * fields directly, or a Prend, which reads a value and returns an error text, empty when the value
 * is accepted. Checks that involve two options wait until the whole line has been read. The list
 * mode opens no window: it walks the folder, writes the paths to standard output and the messages
 * to standard error, and sums up the outcome in its exit status.
 */
#include "ligne.h"
#include "tableligne.h"

#include "catalogue/catalogue.h"
#include "display/effets.h"
#include "images/formats.h"
#include "platform/erreurs.h"
#include "platform/langue.h"
#include "platform/noms.h"

#include <QRegularExpression>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <unistd.h>

namespace {

// Ce que l'aide dit des formats des photos, d'après leur table : « JPEG, PNG et GIF (.jpg
// .png .gif, toute casse) ».
QString AideDesFormats()
{
    QStringList noms;
    for (const Photos::TFormat &format : Photos::Formats())
        for (std::string_view nom : format.Appellations)
            noms << QString::fromLatin1(nom.data(), qsizetype(nom.size()));
    // takeLast needs a non-empty list, so the format table must supply at least one name. The last
    // one goes after « et », the others before it: JPEG, PNG, GIF gives « JPEG, PNG » for %1 and «
    // GIF » for %2.
    const QString dernier = noms.takeLast();
    return Plateforme::Traduit("Aide", "retient aussi les photos %1 et %2 (%3, toute casse)")
        .arg(noms.join(QStringLiteral(", ")), dernier,
             QString::fromLatin1(Photos::FinsDesPhotos().join(' ')));
}

// « 1-13,21 » : des numéros et des plages de la table des effets, séparés par des virgules ;
// chaque effet une fois, en ordre, quel que soit l'ordre de la liste.
QString LitEffets(TLigne &l, const TValeur &v)
{
    // Indexed directly by effect number, slot 0 staying unused. Repeats and overlaps set the same
    // slot again, which is how « 3,1-4 » ends up as 1, 2, 3, 4.
    std::vector<bool> permis(NombreEffets + 1, false);
    const QString liste = QString::fromLocal8Bit(v.Texte());
    bool lue = !liste.isEmpty();
    static const QRegularExpression forme(QStringLiteral("^([0-9]+)(?:-([0-9]+))?$"));
    // split keeps empty pieces, so a doubled or trailing comma (« 1,,3 ») yields a piece that
    // fails the pattern and the whole list is refused.
    for (const QString &morceau : liste.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = forme.match(morceau);
        // Un nombre trop grand pour un int vaut 0 : hors de la table comme un autre.
        const int de = m.captured(1).toInt();
        // A number alone is a range of one: « 21 » gives 21 for both ends.
        const int a = m.hasCaptured(2) ? m.captured(2).toInt() : de;
        // These bounds must hold before the loop below, which indexes permis without checking. «
        // 13-1 » is refused by a < de, and so is a range whose end overflows, since that end reads
        // as 0.
        if (!m.hasMatch() || de < 1 || a < de || a > NombreEffets) {
            lue = false;
            break;
        }
        for (int n = de; n <= a; ++n)
            permis[size_t(n)] = true;
    }
    if (!lue)
        return v.Faute(
            Plateforme::Traduit("Ligne", "n'est pas une liste d'effets de 1 à %1 (ainsi : 1-13,21)")
                .arg(NombreEffets));
    // Options is touched only once the whole text has been accepted: a refused list leaves the
    // previous Effets as they were, and an accepted one replaces them instead of adding to them.
    l.Options.Effets.clear();
    for (int n = 1; n <= NombreEffets; ++n)
        if (permis[size_t(n)])
            l.Options.Effets.push_back(n);
    return {};
}

QString PrendHeures(TLigne &ligne, const TValeur &valeur)
{
    // The result is stored before it is judged, so a refused text also empties a range set
    // earlier. The optional itself then decides between success and the error message.
    ligne.Options.Heures = THoraire::Lit(QString::fromLocal8Bit(valeur.Texte()));
    return ligne.Options.Heures
               ? QString()
               : valeur.Faute(Plateforme::Traduit(
                     "Ligne", "n'est pas une plage HH:MM-HH:MM de deux heures différentes "
                              "(ainsi : 08:00-22:30)"));
}

QString PrendOrdre(TLigne &ligne, const TValeur &valeur)
{
    int rang = 0;
    // The ranks tested below are the positions of the words in this list: random 0, shuffle 1,
    // name 2, date 3. A word inserted anywhere but at the end shifts them, and the tests must
    // follow.
    const QString faute = valeur.Choix({"random", "shuffle", "name", "date"}, rang);
    if (faute.isEmpty()) {
        // Both fields are written whatever the word, so that name or date also clears a Melange
        // already set by another option. random and shuffle share TOrdre::Tirage and differ by
        // Melange alone. On a faulty word neither field changes.
        ligne.Options.Melange = rang == 1;
        ligne.Options.Ordre = rang == 2 ? TOrdre::Nom : rang == 3 ? TOrdre::Date : TOrdre::Tirage;
    }
    return faute;
}

// Les options, dans l'ordre de l'aide. Une option de plus : sa ligne ici, son champ dans
// TOptions (options.h) ; son aide marquée QT_TRANSLATE_NOOP("Aide", …) pour lupdate.
constexpr TOptionLigne Options[] = {
    {.Nom = "--list",
     .Argument = QT_TRANSLATE_NOOP("Aide", "[DOSSIER]"),
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "affiche les chemins des images trouvées, un par ligne, sans ouvrir de fenêtre "
                 "(sur un terminal, ce qui ne s'imprime pas y devient « ? »)"),
     .Allume = [](TLigne &l) { l.mode = TLigne::Liste; }},
    {.Nom = "--null",
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "avec --list, finit chaque chemin par l'octet nul au lieu du saut de ligne (pour "
                 "xargs -0)"),
     .Allume = [](TLigne &l) { l.Nul = true; }},
    {.Nom = "--all-formats",
     .AideFaite = AideDesFormats,
     .Allume = [](TLigne &l) { l.Options.TousFormats = true; }},
    {.Nom = "--fit",
     .Aide = QT_TRANSLATE_NOOP(
         "Aide",
         "réduit à la taille de l'écran, proportions gardées, chaque image qui le dépasse ; "
         "les autres restent telles"),
     .Allume = [](TLigne &l) { l.Options.Ajuste = true; }},
    {.Nom = "--shuffle",
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "montre chaque image une fois, dans un ordre tiré au hasard, avant d'en remontrer "
                 "une ; un nouvel ordre à chaque tour"),
     .Allume =
         [](TLigne &l) {
             l.Options.Melange = true;
             // Set along with Melange so that a name or date order chosen earlier does not remain
             // beside it; the pair is the same as the one « --order shuffle » leaves.
             l.Options.Ordre = TOrdre::Tirage;
         }},
    {.Nom = "--order",
     .Argument = QT_TRANSLATE_NOOP("Aide", "ORDRE"),
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "l'ordre des images : random, le tirage d'origine (par défaut) ; shuffle, comme "
                 "--shuffle ; name, par chemin, les nombres comptés comme tels (« 2 » avant "
                 "« 10 ») ; date, par date de prise de vue (EXIF, sinon celle du fichier), la "
                 "plus ancienne d'abord ; après la dernière, la première revient"),
     .Prend = PrendOrdre},
    {.Nom = "--watch",
     .Aide = QT_TRANSLATE_NOOP(
         "Aide",
         "suit le dossier pendant le diaporama : les images qui y arrivent sont "
         "montrées d'abord, dans l'ordre de leur arrivée, puis prennent leur place ; celles "
         "qui s'en vont le quittent sans rien dire ; avec --start, un dossier vide, absent "
         "ou effacé est attendu sur l'écran noir"),
     .Allume = [](TLigne &l) { l.Options.Suivi = true; }},
    {.Nom = "--fullscreen",
     .Aide = QT_TRANSLATE_NOOP("Aide", "tout l'écran en noir, chaque image au centre"),
     .Allume = [](TLigne &l) { l.Options.PleinEcran = true; }},
    {.Nom = "--screen",
     .Argument = QT_TRANSLATE_NOOP("Aide", "N"),
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "le diaporama et ses boîtes sur l'écran N, compté de 1 dans l'ordre où le "
                 "système donne les écrans (sans elle, l'écran principal) ; --fullscreen couvre "
                 "cet écran seul, --fit y réduit les images"),
     .Prend = [](TLigne &l, const TValeur &v) { return v.Entier(1, 99, l.Options.Ecran); }},
    {.Nom = "--keys",
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "pendant le diaporama : Espace le met en pause et le reprend, Droite montre "
                 "l'image suivante, Gauche la précédente"),
     .Allume = [](TLigne &l) { l.Options.Touches = true; }},
    {.Nom = "--kiosk",
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "pendant le diaporama, ni les clics ni les touches (Espace, les flèches, "
                 "--keys compris) ne font rien : seule Échap, pressée trois fois en deux secondes, "
                 "le finit ; SIGTERM et SIGINT finissent proprement le programme (statut 0)"),
     .Allume = [](TLigne &l) { l.Options.Kiosque = true; }},
    {.Nom = "--caption",
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "écrit dans un coin le nom de chaque image et, avec --all-formats ou --photos, "
                 "sa date de prise de vue (EXIF), à défaut celle de son fichier"),
     .Allume = [](TLigne &l) { l.Options.Legende = true; }},
    {.Nom = "--effects",
     .Argument = QT_TRANSLATE_NOOP("Aide", "LISTE"),
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "tire les effets de chaque image parmi ceux de LISTE, des numéros et des plages "
                 "séparés par des virgules (ainsi : 1-13,21) ; 27 est un fondu enchaîné, que seule "
                 "une liste fait jouer"),
     .Prend = LitEffets},
    {.Nom = "--fade",
     .Argument = QT_TRANSLATE_NOOP("Aide", "SECONDES"),
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "le fondu enchaîné (effet 27 de --effects) dure SECONDES secondes, de 0.2 à 10 "
                 "(1 par défaut), quelle que soit la vitesse de la machine"),
     .Prend = [](TLigne &l,
                 const TValeur &v) { return v.Secondes(200, 10000, l.Options.DureeFondu); }},
    {.Nom = "--photos",
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "le mode photo entier : --all-formats --fit --fullscreen --shuffle --keys"),
     .Allume =
         [](TLigne &l) {
             // Les autres options gardent ce qu'on leur a donné, avant comme après.
             l.Options.TousFormats = l.Options.Ajuste = l.Options.Melange = true;
             l.Options.PleinEcran = l.Options.Touches = true;
         }},
    {.Nom = "--start",
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "lance le diaporama tout de suite, sans la boîte de réglages (avec ses valeurs "
                 "de départ, ou celles des options) ; Échap, un clic ou Alt+F4 finissent alors "
                 "le programme ; ce qu'aurait dit une boîte va sur la sortie d'erreur, et le "
                 "programme finit (statut 1)"),
     .Allume = [](TLigne &l) { l.Options.Demarre = true; }},
    {.Nom = "--duration",
     .Argument = QT_TRANSLATE_NOOP("Aide", "SECONDES"),
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "chaque image reste SECONDES secondes (1 à 86400, 3 par défaut) ; la boîte en "
                 "montre 60 au plus, et la durée demandée vaut tant qu'on n'y touche pas"),
     .Prend = [](TLigne &l, const TValeur &v) { return v.Entier(1, 86400, l.Options.Duree); }},
    {.Nom = "--speed",
     .Argument = QT_TRANSLATE_NOOP("Aide", "N"),
     .Aide = QT_TRANSLATE_NOOP("Aide",
                               "la vitesse de l'effet, mise dans la boîte (1 à 20, 1 par défaut)"),
     .Prend = [](TLigne &l, const TValeur &v) { return v.Entier(1, 20, l.Options.Vitesse); }},
    {.Nom = "--once",
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "un seul tour : chaque image une fois, dans l'ordre de --order (sans lui, celui "
                 "de --shuffle), puis la boîte revient (avec --start, le programme finit)"),
     .Allume = [](TLigne &l) { l.Options.UnTour = true; }},
    {.Nom = "--hours",
     .Argument = QT_TRANSLATE_NOOP("Aide", "HH:MM-HH:MM"),
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "le diaporama ne se montre que pendant ces heures, qui peuvent passer minuit "
                 "(22:00-07:00) ; hors d'elles, il se met en pause sur l'écran noir, laisse le "
                 "bureau éteindre l'écran, et reprend seul où il en était"),
     .Prend = PrendHeures},
    {.Nom = "--choose",
     .Aide = QT_TRANSLATE_NOOP(
         "Aide", "sans DOSSIER, ouvre d'abord le sélecteur de dossiers du système ; annulé, le "
                 "programme finit sans rien dire (statut 0)"),
     .Allume = [](TLigne &l) { l.Options.Choisit = true; }},
    {.Nom = "--help",
     .Aide = QT_TRANSLATE_NOOP("Aide", "affiche cette aide"),
     .Allume = [](TLigne &l) { l.mode = TLigne::Aide; }},
    {.Nom = "-h", .Allume = [](TLigne &l) { l.mode = TLigne::Aide; }},
    {.Nom = "--version",
     .Aide = QT_TRANSLATE_NOOP("Aide", "affiche la version"),
     .Allume = [](TLigne &l) { l.mode = TLigne::Version; }},
};
// Evaluated while compiling, which the constexpr table makes possible: a row that TableJuste
// rejects stops the build instead of showing up when someone types the option.
static_assert(TableJuste(Options));

} // namespace

TLigne AnalyseLigne(int argc, char **argv)
{
    TLigne ligne = LitLigne(Options, argc, argv);
    // Tested after the whole line, so --null may come before or after --list. Only the Diaporama
    // mode is turned into a fault: help, version and a fault already found go through unchanged,
    // the last with its own message.
    if (ligne.Nul && ligne.mode == TLigne::Diaporama) {
        ligne.mode = TLigne::Faute;
        ligne.Message = Plateforme::Traduit("Ligne", "l'option --null ne va qu'avec --list");
    }
    return ligne;
}

QString TexteAide()
{
    // arg applies to the first piece only, before the concatenation, so a percent sign in the
    // option texts is left alone. The number shown is NombreEffetsTires, whereas LitEffets accepts
    // numbers up to NombreEffets: the two constants are not interchangeable.
    return Plateforme::Traduit(
               "Aide", "Utilisation : pivorelle [OPTION]... [DOSSIER]\n"
                       "Diaporama des images BMP de DOSSIER et de ses sous-dossiers (par défaut,\n"
                       "le dossier courant), chaque image dévoilée par l'un des %1 effets.\n"
                       "\n")
               .arg(NombreEffetsTires) +
           AideDe(Options) +
           Plateforme::Traduit(
               "Aide", "\n"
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
    // Enough for the whole result: each « ? » stands for at least one byte, so the output is never
    // longer than the name.
    lisible.reserve(nom.size());
    std::mbstate_t etat{};
    const char *p = nom.constData();
    const char *const fin = p + nom.size();
    while (p < fin) {
        wchar_t c = 0;
        // Decodes according to LC_CTYPE, which the caller must have set beforehand. Invalid and
        // truncated sequences return (size_t)-1 and (size_t)-2, both far larger than the bytes
        // left, so a single comparison catches them; a null byte returns 0.
        const size_t n = std::mbrtowc(&c, p, static_cast<size_t>(fin - p), &etat);
        if (n == 0 || n > static_cast<size_t>(fin - p)) { // invalide, coupé, ou nul
            lisible += '?';
            // After an error the conversion state can no longer be relied on, so it starts afresh.
            // Moving on by one byte lets decoding pick up at the next valid character: in UTF-8, a
            // stray byte 0xFF between a and b gives « a?b ».
            etat = {};
            ++p;
            continue;
        }
        // A printable character is copied with its original bytes, not re-encoded: « é » in UTF-8
        // keeps its two. An unprintable one, such as a line feed or an escape, becomes a single «
        // ? » however many bytes it takes.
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
    // For the length of the listing, what a message box would have said goes to standard error,
    // keeping standard output for the paths alone. Each message also counts as a failure, even if
    // the walk carries on.
    Plateforme::Intercepte([&echec](Plateforme::Boite, const QString &texte) {
        Plateforme::DitSurLaSortieDErreur(texte);
        echec = true;
    });
    TCatalogue catalogue;
    if (tousFormats)
        catalogue.Fins = Photos::FinsDesPhotos();
    // A walk that stops midway does not end the function: the paths already in the catalogue are
    // still written below, and only the status reports the failure.
    if (!Plateforme::Protege([&] { catalogue.Parcours(dossier); }))
        echec = true;
    // Les octets tels quels pour un autre programme : un nom qui n'est pas de l'UTF-8 reste
    // intact ; --null les sépare par l'octet nul, le seul qu'aucun chemin ne contient.
    const bool terminal = isatty(STDOUT_FILENO);
    // PourTerminal depends on this: the empty name takes the character set from the environment.
    // In the plain C locale, accented letters could come out as « ? ». Raw output needs no
    // decoding and skips it.
    if (terminal)
        std::setlocale(LC_CTYPE, "");
    for (const TElement *e = catalogue.Premier; e; e = e->Suivant) {
        const QByteArray nom = terminal ? PourTerminal(e->Nom) : e->Nom;
        // Written by length, without any text conversion. Results are not checked here because the
        // stream's error flag stays set until the ferror test after the loop.
        std::fwrite(nom.constData(), 1, static_cast<size_t>(nom.size()), stdout);
        std::fputc(nul ? '\0' : '\n', stdout);
    }
    // The handler holds a reference to the local echec, so it must be removed before the function
    // returns; a later message would otherwise write to a dead variable.
    Plateforme::Intercepte({});
    // Une écriture manquée en route (disque plein) compte autant que la dernière.
    const bool ecrit = std::fflush(stdout) == 0 && !std::ferror(stdout);
    // Status 0 requires both complete output and no message along the way. An empty catalogue is
    // not a failure in itself.
    return ecrit && !echec ? 0 : 1;
}
