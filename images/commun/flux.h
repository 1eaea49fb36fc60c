#pragma once

#include "bitmap/octets.h"

#include <QByteArray>
#include <QIODevice>
#include <cstring>

namespace Photos {

// Vrai si la nature d'un morceau (PNG, RIFF), ses quatre lettres, est celle-ci.
inline bool Nature(const char *nature, const char *nom)
{
    return std::memcmp(nature, nom, 4) == 0;
}

// Lit un fichier ouvert en avant, par blocs (ceux du bitmap) : les contrôles de structure le
// parcourent ainsi sans jamais le tenir en entier. Rien n'est lu au-delà de la taille de la
// source, et aucune longueur annoncée n'est crue avant d'être comparée à ce qui reste.
class TFlux
{
public:
    explicit TFlux(QIODevice &source) : source(source), octets(source, Bloc) {}

    // L'octet suivant, ou -1 à la fin.
    int Octet()
    {
        const uchar *p = octets.Prends(1);
        return p ? *p : -1;
    }

    // n octets copiés dans destination ; faux s'il en manque.
    bool Lit(char *destination, qint64 n);
    // Ajoute n octets à la fin de destination ; faux s'il en manque (rien n'est alloué alors).
    bool Ajoute(QByteArray &destination, qint64 n);
    // Passe n octets ; faux s'il en manque.
    bool Saute(qint64 n);
    // Avance jusqu'au prochain octet de cette valeur, qu'Octet rendra ; faux à la fin.
    bool AvanceJusqua(uchar valeur);

    qint64 Position() const { return octets.Position(); }
    qint64 Reste() const { return source.size() - Position(); }

private:
    static constexpr qsizetype Bloc = 64 * 1024;

    QIODevice &source;
    Bitmap::TOctets octets;
};

} // namespace Photos
