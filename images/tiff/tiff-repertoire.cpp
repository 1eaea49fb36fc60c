// Le premier répertoire d'un TIFF parcouru avant libtiff : il lit à l'ouverture chaque
// étiquette en entier, et croit la longueur qu'elle annonce tant que le fichier la donne
// (un trou d'un fichier creux en donne autant qu'on veut).
#include "images/commun/refus.h"
#include "tiff.h"

#include <QtEndian>
#include <cstring>

namespace Photos {
namespace {

// Au-delà, libtiff tient le répertoire pour faux.
constexpr quint64 EntreesMax = 4096;

int TailleDuType(quint16 type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7: // octets, texte, non défini
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
    case 13:
        return 4;
    case 5:
    case 10:
    case 12:
    case 16:
    case 17:
    case 18:
        return 8;
    default:
        return 0; // libtiff passe l'étiquette
    }
}

class TMots
{
public:
    explicit TMots(bool intel) : intel(intel) {}
    quint64 Mot(const char *p, int octets) const
    {
        switch (octets) {
        case 2:
            return intel ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
        case 4:
            return intel ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
        default:
            return intel ? qFromLittleEndian<quint64>(p) : qFromBigEndian<quint64>(p);
        }
    }

private:
    const bool intel;
};

bool LitA(QIODevice &f, quint64 position, char *destination, qint64 n)
{
    return position <= quint64(f.size()) && f.seek(qint64(position)) && f.read(destination, n) == n;
}

} // namespace

bool EtiquettesAdmises(QIODevice &fichier)
{
    char entete[16];
    if (!LitA(fichier, 0, entete, 8) ||
        (std::memcmp(entete, "II", 2) && std::memcmp(entete, "MM", 2)))
        return false;
    const TMots m(entete[0] == 'I');
    const quint64 version = m.Mot(entete + 2, 2);
    const bool grand = version == 43;
    if (version != 42 && !(grand && LitA(fichier, 0, entete, 16)))
        return false;
    // Classique : compte de 2 octets, entrées de 12, valeur en ligne jusqu'à 4 octets ;
    // BigTIFF : 8, 20 et 8.
    const int mot = grand ? 8 : 4, compte = grand ? 8 : 2, entree = grand ? 20 : 12;
    const quint64 repertoire = m.Mot(entete + (grand ? 8 : 4), mot);
    char n[8];
    if (!LitA(fichier, repertoire, n, compte))
        return false;
    const quint64 entrees = m.Mot(n, compte);
    if (entrees == 0 || entrees > EntreesMax)
        return false;
    QByteArray table(qsizetype(entrees) * entree, Qt::Uninitialized);
    if (!LitA(fichier, repertoire + compte, table.data(), table.size()))
        return false;
    const quint64 taille = quint64(fichier.size());
    quint64 total = 0;
    for (quint64 i = 0; i < entrees; ++i) {
        const char *e = table.constData() + i * entree;
        const quint64 nombre = m.Mot(e + 4, mot == 8 ? 8 : 4);
        const int type = TailleDuType(quint16(m.Mot(e + 2, 2)));
        if (nombre > taille) {
            if (type != 0)
                return Refuse(TRefus::Tronque);
            continue;
        }
        const quint64 octets = nombre * quint64(type);
        if (octets <= quint64(mot))
            continue; // dans l'entrée même
        const quint64 position = m.Mot(e + 4 + mot, mot);
        total += octets;
        if (position > taille || octets > taille - position)
            return Refuse(TRefus::Tronque);
        if (total > quint64(EtiquettesMax))
            return Refuse(TRefus::Memoire);
    }
    return true;
}

} // namespace Photos
