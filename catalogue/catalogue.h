#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>
#include <deque>
#include <functional>

// Un maillon de la liste des images : chemin complet, voisins.
struct TElement
{
    QByteArray Nom; // octets du chemin, gardés entiers
    TElement *Precedent = nullptr;
    TElement *Suivant = nullptr;
};

// La liste des images trouvées au démarrage et le parcours qui la remplit.
// Sans écran : la boîte de réglages en tient une, les essais et l'outil de liste aussi.
class TCatalogue
{
public:
    TElement *Premier = nullptr;
    TElement *Dernier = nullptr;
    quint32 NbElements = 0; // plus de 65 535 images : toutes sont gardées
    // Les fins de nom que le parcours retient en plus de « .bmp » (le mode photo), en
    // minuscules, point compris ; le programme les donne, le catalogue ne connaît pas les formats.
    QByteArrayList Fins;
    // Celles que le parcours compte sans les retenir (PhotosPassees), pour dire qu'il y en a.
    QByteArrayList Comptees;
    quint32 PhotosPassees = 0; // les fichiers aux fins comptées que le dernier parcours a passés

    // Ajoute le chemin dossier + "/" + nom ; le séparateur est toujours inséré.
    void AjoutElement(const QByteArray &dossier, const QByteArray &nom);

    // Le chemin d'une image tirée au hasard, après réamorçage du générateur.
    // La liste ne doit pas être vide.
    QByteArray DonneNom() const;

    // Parcourt l'arbre du dossier en profondeur, dans l'ordre où le système liste chaque
    // dossier : le contenu d'un sous-dossier prend la place de son entrée. Les dossiers sont
    // lus par quelques fils à la fois, chacun depuis le descripteur de son parent. Le dossier
    // courant devient celui de départ, puis son parent une fois le parcours fini. Un dossier
    // de départ introuvable donne le message et la demande de fin.
    void Parcours(const QByteArray &dossier);

    // Le même parcours depuis un chemin absolu, sans changer de dossier courant ni rien dire :
    // pour un fil de travail. Une faute de lecture est levée ; un dossier introuvable ne donne
    // rien.
    void Reparcours(const QByteArray &absolu);

    // Les fils qui lisent des dossiers en plus de celui qui parcourt ; négatif : selon les
    // processeurs permis au programme.
    int NbEclaireurs = -1;

    // Pour les essais : appelé avec le chemin de chaque sous-dossier juste avant son
    // ouverture, depuis le fil qui va le lire.
    std::function<void(const QByteArray &chemin)> AvantLecture;

    // La liste vidée, avant un nouveau parcours.
    void Vide();

private:
    std::deque<TElement> maillons; // adresses stables, libérés avec le catalogue
};

// Vrai si le nom se termine par « .bmp », quelle que soit la casse.
bool FinitParBmp(const char *nom, qsizetype longueur);
inline bool FinitParBmp(const QByteArray &nom)
{
    return FinitParBmp(nom.constData(), nom.size());
}

// Vrai si le nom se termine par l'une de ces fins (en minuscules), quelle que soit sa casse.
bool FinitParUne(const char *nom, qsizetype longueur, const QByteArrayList &fins);
inline bool FinitParUne(const QByteArray &nom, const QByteArrayList &fins)
{
    return FinitParUne(nom.constData(), nom.size(), fins);
}
