/*
 * Expands LZW codes into pixel indexes, keeping its state between calls so that a code may
 * straddle two blocks of bytes. Decode cuts codes from the bit stream, lowest bits first; Code
 * turns each into a chain on pile, extends the table and emits the chain. Entries hold a prefix
 * code and a last index, not the whole chain.
 */
#include "lzw.h"

namespace Photos {

TLzw::TLzw(int tailleMin)
    : effacer(1 << tailleMin), finDonnees(effacer + 1), largeurMin(tailleMin + 1)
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

bool TLzw::Decode(const uchar *octets, int n, TPixelsGif &sortie)
{
    for (int i = 0; i < n && !fini && sortie.Reste() > 0; ++i) {
        bits |= quint32(octets[i]) << nombreBits;
        nombreBits += 8;
        while (nombreBits >= largeur && !fini && sortie.Reste() > 0) {
            const int code = int(bits & ((1u << largeur) - 1));
            bits >>= largeur;
            nombreBits -= largeur;
            if (!Code(code, sortie))
                return false;
        }
    }
    return true;
}

// La chaîne de ce code, de cette longueur, écrite à rebours au début de la pile.
void TLzw::Chaine(int code, int longueur)
{
    for (int i = longueur - 1; i >= 0; --i) {
        pile[i] = suffixe[code];
        code = prefixe[code];
    }
}

bool TLzw::Code(int code, TPixelsGif &sortie)
{
    if (code == effacer) {
        Efface();
        return true;
    }
    if (code == finDonnees) {
        fini = true;
        return true;
    }
    int longueur = 1;
    if (ancien < 0) {
        // Right after a clear there is no previous chain to extend, so only a literal index is
        // valid.
        if (code > effacer)
            return false;
        pile[0] = uchar(code);
    } else if (code < suivant) {
        longueur = longueurs[code];
        Chaine(code, longueur);
    } else if (code == suivant) {
        // La chaîne d'avant, suivie de son propre premier index.
        longueur = longueurs[ancien] + 1;
        // The code names the entry about to be created: after chain 5 7, it yields 5 7 5.
        Chaine(ancien, longueur - 1);
        pile[longueur - 1] = premier[ancien];
    } else {
        return false;
    }
    if (ancien >= 0 && suivant < Entrees) {
        prefixe[suivant] = quint16(ancien);
        // Needs the current chain already written, since its first index ends the new entry.
        suffixe[suivant] = pile[0];
        premier[suivant] = premier[ancien];
        longueurs[suivant] = quint16(longueurs[ancien] + 1);
        // With tailleMin 2, entries start at 6 on 3 bits; once suivant reaches 8, codes take 4
        // bits.
        if (++suivant == 1 << largeur && largeur < 12)
            ++largeur;
    }
    ancien = code;
    sortie.Pose(pile, int(qMin<qint64>(longueur, sortie.Reste())));
    return true;
}

} // namespace Photos
