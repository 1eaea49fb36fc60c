#pragma once

#include "images/exif/zone.h"

#include <QByteArrayView>
#include <QList>
#include <climits>
#include <optional>

// Le parcours des boîtes ISO-BMFF (HEIF, AVIF ; JPEG XL dans son conteneur), le seul du
// programme : au premier niveau d'un fichier comme dans une boîte lue en mémoire.
namespace Exif {

// Une boîte : sa nature (ses quatre lettres) et son contenu, dans la zone où on l'a trouvée.
struct TBoite
{
    char Nature[4] = {};
    quint64 Debut = 0;  // du contenu, après l'en-tête
    quint64 Taille = 0; // du contenu

    bool Est(const char *nature) const;
};

// Les boîtes qui se suivent dans une zone, de leur taille sur 32 bits, sur 64 bits (1) ou
// jusqu'à la fin de la zone (0). Le parcours s'arrête à la première qui en déborde, ou après
// tant de boîtes : dans un fichier, chacune coûte une lecture.
class TBoites
{
public:
    static constexpr int BoitesMax = 4096;

    explicit TBoites(const TZone &zone, int max = BoitesMax) : zone(zone), reste(max) {}
    // La suivante ; faux à la fin.
    bool Suivante(TBoite &boite);

private:
    TZone zone;
    quint64 position = 0;
    int reste;
};

// La première boîte de cette nature dans la zone (un fichier), parmi ses BoitesMax premières.
std::optional<TBoite> Cherche(const TZone &zone, const char *nature);

// Une boîte d'octets en mémoire (le contenu d'une autre) : sa nature et son contenu.
struct TBoiteLue
{
    TBoite Boite;
    QByteArrayView Contenu;
};

// Toutes les boîtes qui se suivent dans ces octets.
QList<TBoiteLue> Boites(QByteArrayView octets);
// La première de cette nature, nulle s'il n'y en a pas.
const TBoiteLue *Trouve(const QList<TBoiteLue> &boites, const char *nature);

// Une lecture d'entiers gros-boutistes dans des octets en mémoire (le contenu d'une boîte),
// bornée : au-delà, tout vaut zéro et la faute est retenue.
class TCurseur
{
public:
    explicit TCurseur(QByteArrayView octets) : octets(octets) {}

    // Un entier de n octets (0 à 8).
    quint64 Lit(int n);
    // Les n octets suivants ; vides s'il en manque.
    QByteArrayView Prend(quint64 n);
    // Un texte fini par un octet nul, sans lui ; vide et en faute s'il n'a pas sa fin.
    QByteArrayView Chaine();
    // La version d'une boîte pleine, et ses drapeaux.
    quint32 Version(quint32 *drapeaux = nullptr);
    void Saute(quint64 n);

    quint64 Position() const { return position; }
    quint64 Reste() const { return quint64(octets.size()) - position; }
    bool Faute() const { return faute; }
    // Ce qui reste, à parcourir comme une suite de boîtes.
    QByteArrayView Suite() const { return octets.sliced(qsizetype(position)); }

private:
    QByteArrayView octets;
    quint64 position = 0;
    bool faute = false;
};

} // namespace Exif
