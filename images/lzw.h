#pragma once

#include <QtGlobal>

namespace Photos {

// Ce qui reçoit les index des pixels, dans l'ordre du flux.
class TPixelsGif
{
public:
    virtual ~TPixelsGif() = default;
    // n index de suite ; le décodeur n'en donne jamais plus qu'il n'en reste.
    virtual void Pose(const uchar *index, int n) = 0;
    virtual qint64 Reste() const = 0;
};

// Le décodeur LZW des données d'une image GIF, sous-bloc après sous-bloc : la table tient dans
// ses 4 096 entrées, chaque chaîne s'écrit d'un trait, et rien n'est lu au-delà du dernier
// pixel de l'image.
class TLzw
{
public:
    // La taille minimale des codes, telle que le fichier la donne (2 à 8 d'ordinaire).
    static bool TailleAdmise(int tailleMin) { return tailleMin >= 1 && tailleMin <= 11; }
    explicit TLzw(int tailleMin);

    // Faux sur un code impossible (au-delà de la table, ou une chaîne avant tout index).
    bool Decode(const uchar *octets, int n, TPixelsGif &sortie);
    // Le code de fin est passé : la suite des données ne compte plus.
    bool Fini() const { return fini; }

private:
    static constexpr int Entrees = 4096;

    void Efface();
    bool Code(int code, TPixelsGif &sortie);
    void Chaine(int code, int longueur);

    const int effacer, finDonnees, largeurMin;
    int suivant = 0, largeur = 0, ancien = -1;
    quint32 bits = 0;
    int nombreBits = 0;
    bool fini = false;
    quint16 prefixe[Entrees];
    quint16 longueurs[Entrees];
    uchar suffixe[Entrees];
    uchar premier[Entrees];
    uchar pile[Entrees];
};

} // namespace Photos
