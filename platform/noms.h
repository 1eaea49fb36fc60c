#pragma once

#include <QByteArray>
#include <QString>

// Les noms venus du dehors (fichiers, dossiers, arguments) dans les textes pour une personne.
namespace Plateforme {

// Le nom en texte sans rien en perdre : l'UTF-8 valide tel quel, chaque octet qui n'en forme
// pas gardé à part (U+DC00 plus l'octet, un demi-caractère seul), pour que la sortie d'erreur
// puisse l'écrire tel qu'il est. Une boîte le montre « � » (PourUneBoite).
QString NomEnTexte(const QByteArray &octets);

// Le texte tel qu'il peut aller sur un terminal ou dans un journal : les commandes C0 et C1,
// DEL, les forçages et isolats de sens d'écriture y deviennent « \x1b », « \u202e »… ; un
// octet qui n'est pas de l'UTF-8, « \xff » ; la barre oblique inverse elle-même, « \\ ».
// Rien ne mène le terminal ni ne forge une ligne, et printf '%b' rend le nom de bash.
QString Neutralise(const QString &texte);

// Le texte pour une boîte : chaque octet gardé par NomEnTexte y est « � ».
QString PourUneBoite(QString texte);

// « pivorelle : TEXTE » sur une ligne de la sortie d'erreur, TEXTE neutralisé.
void DitSurLaSortieDErreur(const QString &texte);

} // namespace Plateforme
