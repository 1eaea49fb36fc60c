#pragma once

#include "app/ligne.h"

#include <QString>
#include <initializer_list>
#include <span>
#include <string_view>

// La valeur tapée pour une option qui en prend une (« --vitesse 3 » ou « --vitesse=3 »), et
// les jugements ordinaires de sa forme : chacun rend le message de la faute, vide si elle va.
class TValeur
{
public:
    TValeur(const char *option, const char *texte) : option(option), texte(texte) {}

    const char *Texte() const { return texte; }
    // Un nombre entier de min à max, en chiffres seuls.
    QString Entier(int min, int max, int &resultat) const;
    // Des secondes de min à max millisecondes, en chiffres, avec au plus trois décimales après
    // un point ou une virgule (« 1.5 », « 0,25 ») ; resultat les reçoit en millisecondes.
    QString Secondes(int min, int max, int &resultat) const;
    // L'un des mots permis, tel quel ; rang reçoit sa place dans la liste.
    QString Choix(std::initializer_list<const char *> mots, int &rang) const;
    // « la valeur « x » de --option n'est pas … » : pour un jugement propre à une option.
    QString Faute(const QString &attendu) const;

private:
    const char *option;
    const char *texte;
};

// Une option est une ligne de la table : la lecture de la ligne de commande et l'aide en
// viennent toutes deux. Une option seule a son action Allume, une option à valeur son
// action Prend, qui rend la faute de la valeur (vide si elle va).
struct TOptionLigne
{
    const char *Nom;                // « --fit »
    const char *Argument = nullptr; // ce que l'aide écrit après le nom : « [DOSSIER] », « N »
    // Ce qu'en dit l'aide, d'une phrase que l'aide coupe à sa largeur ; sans elle, l'option
    // n'y paraît pas. AideFaite la donne quand elle vient d'ailleurs.
    const char *Aide = nullptr;
    QString (*AideFaite)() = nullptr;
    void (*Allume)(TLigne &) = nullptr;
    QString (*Prend)(TLigne &, const TValeur &) = nullptr;
};

// Une table se juge à la construction (static_assert) : chaque ligne a un nom d'option à
// elle (un tiret devant, ni « -- » ni « = ») et une seule action ; une option à valeur nomme
// sa valeur pour l'aide.
constexpr bool TableJuste(std::span<const TOptionLigne> table)
{
    for (size_t i = 0; i < table.size(); ++i) {
        const TOptionLigne &o = table[i];
        const std::string_view nom = o.Nom ? o.Nom : "";
        if (nom.size() < 2 || nom[0] != '-' || nom == "--" || nom.find('=') != nom.npos)
            return false;
        if (!o.Allume == !o.Prend || (o.Prend && !o.Argument))
            return false;
        for (size_t j = 0; j < i; ++j)
            if (table[j].Nom == nom)
                return false;
    }
    return true;
}

// Lit les arguments d'après la table : « -- » finit les options ; le premier argument qui
// n'en est pas une est le dossier, et rien après lui n'est lu ; --help et --version
// arrêtent la lecture. Une option inconnue d'un seul tiret peut être de Qt.
TLigne LitLigne(std::span<const TOptionLigne> table, int argc, char **argv);

// Un paragraphe par option : le nom, puis ce qu'en dit l'aide, à la colonne 20 (à la ligne
// suivante quand le nom n'y tient pas), coupé à 76 colonnes.
QString AideDe(std::span<const TOptionLigne> table);
