#pragma once

#include <QIODevice>
#include <memory>

namespace Photos {

// Lit un fichier ouvert en avant, par blocs : les contrôles de structure le parcourent ainsi
// sans jamais le tenir en entier. Rien n'est lu au-delà de la taille de la source, et aucune
// longueur annoncée n'est crue avant d'être comparée à ce qui reste.
class TFlux
{
public:
    explicit TFlux(QIODevice &source);

    // L'octet suivant, ou -1 à la fin.
    int Octet()
    {
        if (debut == fin && !Remplit())
            return -1;
        return static_cast<uchar>(tampon[debut++]);
    }

    // n octets copiés dans destination ; faux s'il en manque.
    bool Lit(char *destination, qint64 n);
    // Ajoute n octets à la fin de destination ; faux s'il en manque (rien n'est alloué alors).
    bool Ajoute(QByteArray &destination, qint64 n);
    // Passe n octets ; faux s'il en manque.
    bool Saute(qint64 n);
    // Avance jusqu'au prochain octet de cette valeur, qu'Octet rendra ; faux à la fin.
    bool AvanceJusqua(uchar valeur);

    qint64 Position() const { return positionFin - (fin - debut); }
    qint64 Reste() const { return source.size() - Position(); }

private:
    static constexpr qint64 Bloc = 64 * 1024;

    bool Remplit();

    QIODevice &source;
    std::unique_ptr<char[]> tampon;
    qint64 debut = 0;
    qint64 fin = 0;
    qint64 positionFin = 0; // position dans la source de tampon[fin]
};

} // namespace Photos
