#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <vector>

// Le dossier courant du processus et la liste d'un dossier, à la manière DOS :
// chaque entrée porte un octet d'attributs.
namespace Plateforme {

enum Attribut : quint8 {
    LectureSeule = 1,
    Cache = 2,
    Systeme = 4,
    Volume = 8,
    Repertoire = 16,
    Archive = 32,
};

struct EntreeListe
{
    QByteArray Nom; // octets tels que le système les donne
    quint8 Attributs = 0;
};

// Change le dossier courant ; rend le résultat d'entrée-sortie (0 : réussi).
// La chaîne vide ne change rien.
int ChangeDossier(const QByteArray &chemin);

// Entre dans un sous-dossier du dossier courant, jamais à travers un lien : un lien
// posé là entre la liste et l'entrée ferait sortir de l'arbre. Même résultat.
int EntreSousDossier(const QByteArray &nom);

// Remonte au dossier parent ; lève Plateforme::Erreur en cas d'échec.
void ChangeDossierParent();

// Le dossier courant, chemin complet ; vide s'il ne peut être lu.
QByteArray DossierCourant();

// Les entrées du dossier courant, hors « . » et « .. » : fichiers (0), dossiers (16),
// liens vers un dossier (16 + lecture seule, donc jamais parcourus). Les noms cachés
// et tout ce qui n'est ni fichier ni dossier ne sont pas listés. Le dossier est
// refermé avant le retour : aucun descripteur ne reste ouvert d'un niveau à l'autre.
// Faux si le dossier ne peut être lu.
bool ListeDossier(std::vector<EntreeListe> &entrees);

} // namespace Plateforme
