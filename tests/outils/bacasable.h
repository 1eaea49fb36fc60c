#pragma once

#include <QByteArray>
#include <QSize>
#include <QTemporaryDir>

// Un arbre de dossiers jetable ; les chemins sont des octets, comme les noms du
// système de fichiers (un nom peut ne pas être de l'UTF-8).
class TBacASable
{
public:
    TBacASable();
    ~TBacASable();

    QByteArray Racine() const { return racine; }
    QByteArray Chemin(const QByteArray &relatif) const { return racine + '/' + relatif; }

    void Dossier(const QByteArray &relatif);
    void Fichier(const QByteArray &relatif, const QByteArray &contenu = {});
    void Bitmap(const QByteArray &relatif, QSize taille = {4, 3});
    void Lien(const QByteArray &cible, const QByteArray &relatif);
    // Des dossiers « d » emboîtés sur tant de niveaux, « fond.bmp » au fond ; plus profond
    // que la limite des chemins, l'arbre se crée en relatif. Le ménage le défait aussi.
    void ArbreProfond(int niveaux);

private:
    QTemporaryDir temporaire;
    QByteArray racine;
    QByteArray dossierInitial; // le parcours change le dossier courant : on le rend
};

// Ouvrir puis fermer un tube en écriture rend la main à qui le lit, bloqué (un essai qui
// échoue n'y reste pas).
void Debloque(const QByteArray &chemin);
