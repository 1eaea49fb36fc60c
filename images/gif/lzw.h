#pragma once

#include <QtGlobal>

namespace Photos {

// Ce qui reçoit les index des pixels, dans l'ordre du flux.
class TPixelsGif
{
public:
    virtual ~TPixelsGif() = default;
    // n index de suite ; le décodeur n'en donne jamais plus que l'image n'a de pixels.
    virtual void Pose(const uchar *index, int n) = 0;
};

// Le décodeur LZW des données d'une image GIF, sous-bloc après sous-bloc : la table tient dans
// ses 4 096 entrées, chaque chaîne s'écrit d'un trait dans un tampon rendu par morceaux, et
// rien n'est décodé au-delà du dernier pixel de l'image.
class TLzw
{
public:
    // La taille minimale des codes, telle que le fichier la donne (2 à 8 d'ordinaire).
    static bool TailleAdmise(int tailleMin) { return tailleMin >= 1 && tailleMin <= 11; }
    TLzw(int tailleMin, qint64 pixels);

    // Faux sur un code impossible (au-delà de la table, ou une chaîne avant tout index).
    bool Decode(const uchar *octets, int n, TPixelsGif &sortie);
    // Le code de fin est passé : la suite des données ne compte plus.
    bool Fini() const { return fini; }
    // Les pixels de l'image qui restent à décoder.
    qint64 Reste() const { return reste; }

private:
    static constexpr int Entrees = 4096, Tampon = 64 * 1024;

    void Efface();
    bool Code(int code);
    void Chaine(int code, int longueur, uchar *fin);
    void Rend(TPixelsGif &sortie);

    const int effacer, finDonnees, largeurMin;
    int suivant = 0, largeur = 0, ancien = -1;
    quint32 bits = 0;
    int nombreBits = 0;
    bool fini = false;
    qint64 reste;
    int rempli = 0; // dans le tampon
    quint16 prefixe[Entrees];
    quint16 longueurs[Entrees];
    uchar suffixe[Entrees];
    uchar premier[Entrees];
    uchar tampon[Tampon];
};

} // namespace Photos
