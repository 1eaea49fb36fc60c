/*
 * Reads the command line against a table of options and builds the help text from that same table.
 * LitLigne walks the arguments, Cherche finds the row for each, and the row's own action writes
 * into the TLigne. An option with a value gets it wrapped in a TValeur, whose checks return an
 * empty string on success or the fault message. A message that is not empty ends the reading, and
 * the TLigne comes back in fault mode carrying it.
 */
#include "tableligne.h"

#include "platform/langue.h"
#include "platform/noms.h"

#include <QRegularExpression>
#include <QStringList>
#include <charconv>
#include <cstring>

QString TValeur::Faute(const QString &attendu) const
{
    return Plateforme::Traduit("Ligne", "la valeur « %1 » de %2 %3")
        .arg(Plateforme::NomEnTexte(texte), Plateforme::NomEnTexte(option), attendu);
}

QString TValeur::Entier(int min, int max, int &resultat) const
{
    // Des chiffres seuls : ni signe, ni espace, ni suite ; un nombre trop grand est hors
    // des bornes comme un autre.
    const char *fin = texte + std::strlen(texte);
    long long nombre = 0;
    const auto [arret, erreur] = std::from_chars(texte, fin, nombre);
    // from_chars accepts a leading minus, so it is refused here, which also rules out « -0 ». The
    // test on arret rejects a tail, as in « 12x ».
    const bool chiffres = texte != fin && *texte != '-' && arret == fin;
    // On overflow nombre keeps its 0, so without the test on erreur a huge number would pass as 0
    // wherever min allows it.
    if (chiffres && erreur == std::errc() && nombre >= min && nombre <= max) {
        resultat = static_cast<int>(nombre);
        return {};
    }
    return Faute(
        Plateforme::Traduit("Ligne", "n'est pas un nombre entier de %1 à %2").arg(min).arg(max));
}

QString TValeur::Secondes(int min, int max, int &resultat) const
{
    static const QRegularExpression forme(QStringLiteral("^([0-9]{1,9})(?:[.,]([0-9]{1,3}))?$"));
    const QRegularExpressionMatch m = forme.match(QString::fromLocal8Bit(texte));
    // The decimals are padded on the right to three digits: « 1.5 » gives 1000 + 500, « 0,25 »
    // gives 250, and « 2 » gives 2000. Without a match both captures are empty and ms is 0, hence
    // hasMatch below. Nine digits at most keep the product within a qint64.
    const qint64 ms = m.captured(1).toLongLong() * 1000 +
                      m.captured(2).leftJustified(3, QLatin1Char('0')).toLongLong();
    if (m.hasMatch() && ms >= min && ms <= max) {
        resultat = static_cast<int>(ms);
        return {};
    }
    return Faute(Plateforme::Traduit("Ligne", "n'est pas un nombre de secondes de %1 à %2 "
                                              "(ainsi : 1.5)")
                     .arg(min / 1000.0)
                     .arg(max / 1000.0));
}

QString TValeur::Choix(std::initializer_list<const char *> mots, int &rang) const
{
    QStringList permis;
    for (const char *mot : mots) {
        if (std::strcmp(texte, mot) == 0) {
            // Each word already refused has added one entry to permis, so its size is the rank of
            // this one.
            rang = static_cast<int>(permis.size());
            return {};
        }
        permis << Plateforme::Traduit("Ligne", "ni %1").arg(QLatin1String(mot));
    }
    return Faute(Plateforme::Traduit("Ligne", "n'est %1").arg(permis.join(QStringLiteral(", "))));
}

namespace {

constexpr qsizetype MargeAide = 20;   // où commence ce qu'on dit d'une option
constexpr qsizetype LargeurAide = 76; // colonnes

// La ligne de la table qui porte ce nom ; valeur reçoit ce qui suit « = » pour une option à
// valeur (« --vitesse=3 »).
const TOptionLigne *Cherche(std::span<const TOptionLigne> table, const char *argument,
                            const char *&valeur)
{
    const char *egal = std::strchr(argument, '=');
    for (const TOptionLigne &o : table) {
        if (std::strcmp(argument, o.Nom) == 0)
            return &o;
        const size_t n = std::strlen(o.Nom);
        // The lengths must agree, or a row named « --vit » would also take « --vitesse=3 ». A row
        // without Prend never matches an argument written with « = ».
        if (o.Prend && egal && size_t(egal - argument) == n &&
            std::strncmp(argument, o.Nom, n) == 0) {
            valeur = egal + 1;
            return &o;
        }
    }
    return nullptr;
}

// Une option à valeur : la sienne, ou l'argument suivant. Rend la faute, vide si elle va.
QString PrendValeur(const TOptionLigne &o, TLigne &ligne, const char *valeur, int argc, char **argv,
                    int &i)
{
    // i is the caller's loop index, so the value consumed here is not read again as an argument.
    // The next argument is taken whatever it looks like, even another option. « --vitesse= » gives
    // an empty value, not a null one, and consumes nothing more.
    if (!valeur && i + 1 < argc)
        valeur = argv[++i];
    if (!valeur)
        return Plateforme::Traduit("Ligne", "l'option %1 demande une valeur (%2)")
            .arg(QLatin1String(o.Nom),
                 Plateforme::Traduit("Aide", o.Argument ? o.Argument
                                                        : QT_TRANSLATE_NOOP("Aide", "VALEUR")));
    return o.Prend(ligne, TValeur(o.Nom, valeur));
}

QString Paragraphe(const QString &tete, const QString &phrase)
{
    // Un nom qui ne laisse pas deux espaces avant la marge a sa ligne à lui.
    const bool seul = tete.size() + 2 > MargeAide;
    QString texte = seul ? tete + QLatin1Char('\n') : QString();
    QString ligne = (seul ? QString() : tete).leftJustified(MargeAide);
    bool debut = true; // rien encore après la marge
    for (const QString &mot : phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word too long for the line by itself is written anyway, since breaking before it would
        // only leave an empty line.
        if (!debut && ligne.size() + 1 + mot.size() > LargeurAide) {
            texte += ligne + QLatin1Char('\n');
            ligne = QString(MargeAide, QLatin1Char(' '));
            debut = true;
        }
        ligne += debut ? mot : QLatin1Char(' ') + mot;
        debut = false;
    }
    return texte + ligne + QLatin1Char('\n');
}

TLigne EnFaute(TLigne ligne, const QString &message)
{
    ligne.mode = TLigne::Faute;
    ligne.Message = message;
    return ligne;
}

} // namespace

TLigne LitLigne(std::span<const TOptionLigne> table, int argc, char **argv)
{
    TLigne ligne;
    bool finOptions = false;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        const char *valeur = nullptr;
        // After « -- » nothing is looked up, so an argument starting with a dash can be the
        // folder.
        const TOptionLigne *o = finOptions ? nullptr : Cherche(table, a, valeur);
        if (!finOptions && std::strcmp(a, "--") == 0) {
            finOptions = true;
        } else if (o && o->Prend) {
            const QString faute = PrendValeur(*o, ligne, valeur, argc, argv, i);
            if (!faute.isEmpty())
                return EnFaute(ligne, faute);
        } else if (o) {
            o->Allume(ligne);
            // What follows is not read, so a later fault cannot hide the help or the version; an
            // earlier one has already returned.
            if (ligne.mode == TLigne::Aide || ligne.mode == TLigne::Version)
                return ligne;
        } else if (!finOptions && a[0] == '-' && a[1] != '\0') {
            // Set before EnFaute, which works on a copy and replaces the mode tested here. A lone
            // « - » does not come this way: it is taken as the folder.
            ligne.PeutEtreDeQt = ligne.mode != TLigne::Liste && a[1] != '-';
            return EnFaute(ligne, Plateforme::Traduit("Ligne", "option inconnue « %1 »")
                                      .arg(Plateforme::NomEnTexte(a)));
        } else {
            // Comme le programme d'origine : le premier paramètre, et rien après lui.
            ligne.Dossier = a;
            break;
        }
    }
    return ligne;
}

QString AideDe(std::span<const TOptionLigne> table)
{
    QString texte;
    for (const TOptionLigne &o : table) {
        if (!o.Aide && !o.AideFaite)
            continue;
        QString tete = QStringLiteral("  ") + QLatin1String(o.Nom);
        if (o.Argument)
            tete += QLatin1Char(' ') + Plateforme::Traduit("Aide", o.Argument);
        // AideFaite wins when a row has both texts.
        texte +=
            Paragraphe(tete, o.AideFaite ? o.AideFaite() : Plateforme::Traduit("Aide", o.Aide));
    }
    return texte;
}
