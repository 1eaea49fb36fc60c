/*
 * Turns the packed codes of a GIF image into pixel indexes. Decode cuts the bytes into codes,
 * keeping leftover bits and the previous code between calls, so a code may straddle two blocks.
 * Code writes each string into the buffer and grows the table, and Rend empties the buffer when it
 * runs short and before Decode returns.
 */
#include "lzw.h"

namespace Photos {

TLzw::TLzw(int tailleMin, qint64 pixels)
    : effacer(1 << tailleMin), finDonnees(effacer + 1), largeurMin(tailleMin + 1), reste(pixels)
{
    for (int i = 0; i < effacer; ++i) {
        prefixe[i] = 0;
        longueurs[i] = 1;
        suffixe[i] = premier[i] = uchar(i);
    }
    Efface();
}

void TLzw::Efface()
{
    suivant = finDonnees + 1;
    largeur = largeurMin;
    ancien = -1;
}

void TLzw::Rend(TPixelsGif &sortie)
{
    if (rempli > 0)
        sortie.Pose(tampon, rempli);
    rempli = 0;
}

bool TLzw::Decode(const uchar *octets, int n, TPixelsGif &sortie)
{
    bool bon = true;
    for (int i = 0; i < n && bon && !fini && reste > 0; ++i) {
        // Low bits come first; at most 11 are pending here, so 8 more fit.
        bits |= quint32(octets[i]) << nombreBits;
        nombreBits += 8;
        while (nombreBits >= largeur && bon && !fini && reste > 0) {
            const int code = int(bits & ((1u << largeur) - 1));
            bits >>= largeur;
            nombreBits -= largeur;
            // Une chaîne tient toujours dans ce qui reste du tampon.
            if (rempli > Tampon - Entrees)
                Rend(sortie);
            bon = Code(code);
        }
    }
    Rend(sortie);
    return bon;
}

// La chaîne de ce code, de cette longueur, écrite à rebours jusqu'à cette fin.
void TLzw::Chaine(int code, int longueur, uchar *fin)
{
    for (uchar *p = fin - 1; p >= fin - longueur; --p) {
        *p = suffixe[code];
        code = prefixe[code];
    }
}

bool TLzw::Code(int code)
{
    if (code == effacer) {
        Efface();
        return true;
    }
    if (code == finDonnees) {
        fini = true;
        return true;
    }
    uchar *const debut = tampon + rempli;
    int longueur = 1;
    if (ancien < 0) {
        if (code > effacer)
            return false;
        *debut = uchar(code);
    } else if (code < suivant) {
        longueur = longueurs[code];
        Chaine(code, longueur, debut + longueur);
    } else if (code == suivant) {
        // La chaîne d'avant, suivie de son propre premier index.
        longueur = longueurs[ancien] + 1;
        Chaine(ancien, longueur - 1, debut + longueur - 1);
        debut[longueur - 1] = premier[ancien];
    } else {
        return false;
    }
    // The new entry is the previous string plus the first index of this one; a full table stays as
    // it is until a clear code.
    if (ancien >= 0 && suivant < Entrees) {
        prefixe[suivant] = quint16(ancien);
        suffixe[suivant] = *debut;
        premier[suivant] = premier[ancien];
        longueurs[suivant] = quint16(longueurs[ancien] + 1);
        // With a minimum size of 2, entries start at 6 and codes at 3 bits; filling 7 brings
        // suivant to 8, so the next code has 4.
        if (++suivant == 1 << largeur && largeur < 12)
            ++largeur;
    }
    ancien = code;
    // A string may run past the last pixel: the excess is written but not counted.
    const int rendus = int(qMin<qint64>(longueur, reste));
    rempli += rendus;
    reste -= rendus;
    return true;
}

} // namespace Photos
