#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <deque>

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
    // Le parcours retient aussi les photos (FinitParPhoto).
    bool TousFormats = false;

    // Ajoute le chemin dossier + "/" + nom ; le séparateur est toujours inséré.
    void AjoutElement(const QByteArray &dossier, const QByteArray &nom);

    // Le chemin d'une image tirée au hasard, après réamorçage du générateur.
    // La liste ne doit pas être vide.
    QByteArray DonneNom() const;

    // Parcourt l'arbre du dossier en profondeur, le dossier courant servant de curseur.
    // Un dossier de départ introuvable donne le message et la demande de fin.
    void Parcours(const QByteArray &dossier);

    // Au-delà de cette profondeur l'arbre est coupé.
    static constexpr int ProfondeurMax = 4096;

    // La liste vidée, avant un nouveau parcours.
    void Vide();

private:
    void ParcoursNiveau(int profondeur);

    std::deque<TElement> maillons; // adresses stables, libérés avec le catalogue
    QByteArray dossierCourant;     // le dossier courant tel que le système le donne
};

// Vrai si le nom se termine par « bmp », quelle que soit la casse.
bool FinitParBmp(const QByteArray &nom);

// Vrai si le nom se termine, quelle que soit la casse, par .jpg, .jpeg, .png, .gif,
// .webp, .tif ou .tiff.
bool FinitParPhoto(const QByteArray &nom);
