/*
 * Presents ranges of an open file, mixed with byte blocks held in memory, as one continuous
 * read-only device. The constructor adds up the range lengths to get the size; seek and readData
 * then keep courante and debutCourante in step with the position, so a read goes on from the
 * current range without searching from the start. The file is borrowed, and its own position moves
 * with the reads.
 */
#include "source.h"

#include "images/commun/refus.h"

#include <cstring>

namespace Photos {

TSource::TSource(QIODevice &fichier, const TEcheance *echeance, QList<TPlage> plages)
    : fichier(fichier), echeance(echeance), plages(std::move(plages))
{
    if (this->plages.isEmpty())
        this->plages.append({0, fichier.size()});
    for (const TPlage &p : std::as_const(this->plages))
        taille += p.Longueur;
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

TSource::~TSource() = default;

bool TSource::seek(qint64 position)
{
    if (position < 0 || position > taille || !QIODevice::seek(position))
        return false;
    // La plage qui contient la position (la dernière pour la fin).
    courante = 0;
    // With ranges of 10 and 20 bytes, position 10 falls in the second range, which starts at 10;
    // position 30, the end, stays in it too.
    debutCourante = 0;
    while (courante + 1 < plages.size() && position >= debutCourante + plages[courante].Longueur) {
        debutCourante += plages[courante].Longueur;
        ++courante;
    }
    return true;
}

qint64 TSource::readData(char *donnees, qint64 n)
{
    if (echeance && echeance->Depassee())
        return -1;
    qint64 lus = 0;
    qint64 position = pos();
    while (n > 0 && courante < plages.size()) {
        const TPlage &p = plages[courante];
        const qint64 dedans = position - debutCourante;
        if (dedans >= p.Longueur) {
            if (courante + 1 == plages.size())
                break;
            debutCourante += p.Longueur;
            ++courante;
            continue;
        }
        const qint64 part = qMin(n, p.Longueur - dedans);
        if (!p.Octets.isEmpty()) {
            std::memcpy(donnees + lus, p.Octets.constData() + dedans, size_t(part));
            lus += part;
            position += part;
            n -= part;
            continue;
        }
        if (fichier.pos() != p.Debut + dedans && !fichier.seek(p.Debut + dedans))
            return lus > 0 ? lus : -1;
        const qint64 obtenus = fichier.read(donnees + lus, part);
        // Bytes already copied are returned first; -1 is only for a call that obtained nothing.
        if (obtenus <= 0)
            return lus > 0 ? lus : -1;
        lus += obtenus;
        position += obtenus;
        n -= obtenus;
        if (obtenus < part)
            break;
    }
    // Rien à rendre, à la fin : le lecteur veut plus que le fichier n'en a.
    if (lus == 0 && n > 0 && position >= taille)
        Refuse(TRefus::Tronque);
    return lus;
}

} // namespace Photos
