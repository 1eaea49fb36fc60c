#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QtGlobal>

// Ce que lisent les lecteurs de métadonnées (répertoires TIFF, boîtes ISO-BMFF, segments et
// morceaux qui les portent) : une étendue d'octets, lue par morceaux à bornes vérifiées. Rien
// n'y est cru : chaque position et chaque longueur lues sont comparées à la zone avant d'en
// rien lire.
namespace Exif {

// D'où une zone tire ses octets.
class TOrigine
{
public:
    virtual ~TOrigine() = default;
    virtual quint64 Taille() const = 0;
    // n octets depuis pos, tous dans l'origine (la zone l'a vérifié) ; faux si la lecture échoue.
    virtual bool Copie(quint64 pos, void *destination, quint64 n) const = 0;
};

// Des octets en mémoire, qui doivent durer autant que les zones qui les lisent.
class TMemoire final : public TOrigine
{
public:
    explicit TMemoire(QByteArrayView octets) : octets(octets) {}
    quint64 Taille() const override { return quint64(octets.size()); }
    bool Copie(quint64 pos, void *destination, quint64 n) const override;

private:
    QByteArrayView octets;
};

// Un fichier ouvert, de cette taille, lu par pread : sans position à lui, il se lit de plusieurs
// fils à la fois.
class TDescripteur final : public TOrigine
{
public:
    TDescripteur(int fd, quint64 taille) : fd(fd), taille(taille) {}
    quint64 Taille() const override { return taille; }
    bool Copie(quint64 pos, void *destination, quint64 n) const override;

private:
    int fd;
    quint64 taille;
};

// Un appareil de Qt à accès direct (un fichier, une source) : chaque lecture le déplace.
class TAppareil final : public TOrigine
{
public:
    explicit TAppareil(QIODevice &appareil) : appareil(appareil) {}
    quint64 Taille() const override { return quint64(qMax<qint64>(0, appareil.size())); }
    bool Copie(quint64 pos, void *destination, quint64 n) const override;

private:
    QIODevice &appareil;
};

// Une part d'une origine, qui doit durer autant qu'elle. Toute lecture y est bornée.
class TZone
{
public:
    explicit TZone(const TOrigine &origine) : origine(&origine), taille(origine.Taille()) {}

    quint64 Taille() const { return taille; }
    // n octets depuis pos ; faux s'ils n'y sont pas tous.
    bool Lit(quint64 pos, void *destination, quint64 n) const;
    // Les n octets depuis pos, lus en mémoire ; vides s'ils n'y sont pas tous (l'appelant borne n).
    QByteArray Octets(quint64 pos, quint64 n) const;
    // Une part de celle-ci ; vide si elle en déborde, même d'un octet.
    TZone Part(quint64 pos, quint64 n) const;
    // Ce qui suit cette position ; vide au-delà de la fin.
    TZone Suite(quint64 pos) const { return Part(pos, pos <= taille ? taille - pos : 0); }

private:
    TZone(const TOrigine *origine, quint64 debut, quint64 taille)
        : origine(origine), debut(debut), taille(taille)
    {
    }

    const TOrigine *origine;
    quint64 debut = 0;
    quint64 taille = 0;
};

// Les n octets (1 à 8) d'un entier rangé gros-boutiste (Motorola) ou petit-boutiste (Intel).
quint64 GrosBout(const uchar *p, int n);
quint64 PetitBout(const uchar *p, int n);

} // namespace Exif
