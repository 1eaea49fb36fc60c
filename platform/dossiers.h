#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <memory>

// Le dossier courant du processus, et la lecture des dossiers par leurs descripteurs :
// chaque dossier s'ouvre depuis celui de son parent, sans jamais changer de dossier courant.
namespace Plateforme {

// Change le dossier courant ; rend le résultat d'entrée-sortie (0 : réussi).
// La chaîne vide ne change rien.
int ChangeDossier(const QByteArray &chemin);

// Remonte au dossier parent ; lève Plateforme::Erreur en cas d'échec.
void ChangeDossierParent();

// Le dossier courant, chemin complet ; vide s'il ne peut être lu.
QByteArray DossierCourant();

// Le chemin absolu sans lien, « . » ni « .. » d'un dossier (vide : le courant) qui n'existe
// peut-être pas encore : ce qui existe résolu, le reste tel qu'écrit. Vide si le dossier
// courant ne peut être lu.
QByteArray CheminReel(const QByteArray &chemin);

// Ouvre pour lecture un dossier que l'on peut aussi traverser, relatif au dossier ouvert base
// (AT_FDCWD : le dossier courant), jamais à travers un lien : un lien posé là entre la liste
// et l'ouverture ferait sortir de l'arbre. Un chemin de plusieurs noms ne traverse aucun
// lien non plus là où le noyau sait le garantir. -1 si impossible.
int OuvreDossier(int base, const char *chemin);
void FermeDossier(int dossier);

// Ce qu'est une entrée pour le parcours. Un lien vers un dossier n'est pas un dossier : il
// pourrait boucler ou mener hors de l'arbre.
enum class GenreEntree : quint8 {
    Fichier,
    Dossier,
    Lien,    // à examiner (Examine) : vers un fichier, il compte comme un fichier
    Inconnu, // le système ne l'a pas dit : à examiner
    Autre,   // périphérique, tube, prise, lien vers autre chose qu'un fichier : jamais ouvert
};

// Le genre d'une entrée Lien ou Inconnu, le lien suivi : Fichier, Dossier (un vrai dossier
// seulement) ou Autre (lien mort, boucle de liens, lien vers un dossier…).
GenreEntree Examine(int dossier, const char *nom);

struct TEntree
{
    const char *Nom = nullptr; // octets tels que le système les donne, terminés par un nul
    qsizetype Longueur = 0;
    GenreEntree Genre = GenreEntree::Autre;
};

// Lit les entrées d'un dossier ouvert dans l'ordre où le système les donne, hors « . »,
// « .. » et les noms cachés (commençant par un point). Le tampon sert d'un dossier à l'autre.
class TLectureDossier
{
public:
    TLectureDossier();
    ~TLectureDossier();

    void Commence(int dossier);
    // Faux à la fin du dossier, ou s'il ne peut plus être lu. L'entrée vaut jusqu'à l'appel
    // suivant.
    bool Suivante(TEntree &entree);

private:
    bool Remplit();

    std::unique_ptr<char[]> tampon;
    int dossier = -1;
    qsizetype position = 0;
    qsizetype rempli = 0;
};

} // namespace Plateforme
