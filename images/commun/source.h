#pragma once

#include "images/commun/echeance.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>

namespace Photos {

// Une partie d'un fichier : sa position et sa longueur. Ou, quand Octets n'est pas vide, ces
// octets-là (Longueur est leur nombre) : un en-tête refait entre deux parties du fichier.
struct TPlage
{
    TPlage() = default;
    TPlage(qint64 debut, qint64 longueur) : Debut(debut), Longueur(longueur) {}
    explicit TPlage(QByteArray octets) : Longueur(octets.size()), Octets(std::move(octets)) {}

    qint64 Debut = 0;
    qint64 Longueur = 0;
    QByteArray Octets;
};

// Ce que les lecteurs lisent : des parties d'un fichier ouvert, mises bout à bout (tout le
// fichier par défaut), en lecture seule et à accès direct. Passé l'échéance, s'il y en a une,
// toute lecture échoue : un lecteur qui lit au fil de son décodage (PNG, TIFF, bitmap) s'arrête
// là, en erreur, et le parcours des morceaux d'un GIF ou d'un WebP aussi. Pas libheif : il
// s'arrête sur une assertion quand une lecture échoue (voir heif.cpp).
class TSource : public QIODevice
{
public:
    explicit TSource(QIODevice &fichier, const TEcheance *echeance = nullptr,
                     QList<TPlage> plages = {});
    ~TSource() override;

    bool isSequential() const override { return false; }
    qint64 size() const override { return taille; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char *donnees, qint64 n) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &fichier;
    const TEcheance *const echeance;
    QList<TPlage> plages;
    qint64 taille = 0;
    qsizetype courante = 0;   // la plage où se trouve la position
    qint64 debutCourante = 0; // où elle commence, dans ce que montre la source
};

} // namespace Photos
