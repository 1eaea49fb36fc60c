#include "formats.h"
#include "photos.h"
#include "structures.h"

#include <QBuffer>
#include <QtEndian>

namespace Photos {
namespace {

constexpr quint8 AvecIcc = 0x20, AvecAlpha = 0x10, Anime = 0x02;

quint32 Mot24(const char *p)
{
    return static_cast<uchar>(p[0]) | static_cast<uchar>(p[1]) << 8 |
           static_cast<uchar>(p[2]) << 16;
}

QByteArray Mot24(quint32 valeur)
{
    return QByteArray(1, char(valeur & 0xFF)) + char(valeur >> 8 & 0xFF) + char(valeur >> 16);
}

QByteArray Morceau(const QByteArray &nature, const QByteArray &donnees)
{
    QByteArray m = nature;
    const quint32 longueur = qToLittleEndian(quint32(donnees.size()));
    m.append(reinterpret_cast<const char *>(&longueur), 4).append(donnees);
    if (donnees.size() & 1)
        m.append('\0');
    return m;
}

// Un morceau du conteneur RIFF : sa nature et sa longueur, bornée par ce qui reste.
bool EnteteMorceau(TFlux &flux, QByteArray &nature, qint64 &longueur)
{
    char entete[8];
    if (!flux.Lit(entete, 8))
        return false;
    nature = QByteArray(entete, 4);
    longueur = qFromLittleEndian<quint32>(entete + 4);
    return longueur <= flux.Reste();
}

// L'octet qui rend paire une longueur impaire ; le dernier morceau peut en manquer.
bool Bourrage(TFlux &flux, qint64 longueur)
{
    return !(longueur & 1) || flux.Saute(1) || flux.Reste() == 0;
}

bool SauteMorceau(TFlux &flux, qint64 longueur)
{
    return flux.Saute(longueur) && Bourrage(flux, longueur);
}

// Les morceaux d'une image (ALPH, VP8, VP8L) dans celui d'une animation (ANMF), après ses
// 16 octets de place et de durée.
bool MorceauxImage(const QByteArray &anmf, QByteArray &alpha, QByteArray &image)
{
    qsizetype i = 16;
    while (i + 8 <= anmf.size()) {
        const QByteArray nature = anmf.mid(i, 4);
        const qint64 longueur = qFromLittleEndian<quint32>(anmf.constData() + i + 4);
        if (longueur > anmf.size() - i - 8)
            return false;
        const QByteArray donnees = anmf.mid(i + 8, longueur);
        if (nature == "ALPH")
            alpha = Morceau(nature, donnees);
        else if (nature == "VP8 " || nature == "VP8L")
            image = Morceau(nature, donnees);
        i += 8 + longueur + (longueur & 1);
    }
    return !image.isEmpty();
}

// La première image d'une animation en un fichier WebP d'une seule image, avec le profil de
// couleurs de l'animation.
bool PremiereImageWebp(TFlux &flux, quint8 drapeaux, TPremiereImage &premiere)
{
    QByteArray icc, nature;
    qint64 longueur = 0;
    while (EnteteMorceau(flux, nature, longueur)) {
        if (nature != "ANMF" && nature != "ICCP") {
            if (!SauteMorceau(flux, longueur))
                return false;
            continue;
        }
        QByteArray donnees;
        if (!flux.Ajoute(donnees, longueur) || !Bourrage(flux, longueur))
            return false;
        if (nature == "ICCP") {
            icc = donnees;
            continue;
        }
        QByteArray alpha, image;
        if (longueur < 16 || !MorceauxImage(donnees, alpha, image))
            return false;
        const QSize taille(int(Mot24(donnees.constData() + 6)) + 1,
                           int(Mot24(donnees.constData() + 9)) + 1);
        premiere.Place =
            QPoint(2 * int(Mot24(donnees.constData())), 2 * int(Mot24(donnees.constData() + 3)));
        QByteArray corps = "WEBP";
        const bool avecIcc = (drapeaux & AvecIcc) && !icc.isEmpty();
        if (avecIcc || !alpha.isEmpty()) {
            const char options = char((avecIcc ? AvecIcc : 0) | (alpha.isEmpty() ? 0 : AvecAlpha));
            corps += Morceau("VP8X", QByteArray(1, options) + QByteArray(3, '\0') +
                                         Mot24(taille.width() - 1) + Mot24(taille.height() - 1));
            if (avecIcc)
                corps += Morceau("ICCP", icc);
        }
        premiere.Fichier = Morceau("RIFF", corps + alpha + image);
        return true;
    }
    return false;
}

} // namespace

// Une image fixe va droit au lecteur de Qt. D'une animation, Qt composerait la première image
// sur une toile qu'il n'efface pas : elle est lue seule, puis posée sur une toile
// transparente de la taille de l'animation, à sa place.
QImage LitWebp(QIODevice &fichier, QSize)
{
    TFlux flux(fichier);
    QByteArray nature;
    qint64 longueur = 0;
    char vp8x[10];
    if (!flux.Saute(12) || !EnteteMorceau(flux, nature, longueur))
        return {};
    if (nature != "VP8X" || longueur < 10 || !flux.Lit(vp8x, 10) || !(vp8x[0] & Anime))
        return fichier.seek(0) ? LitParQt(fichier, "webp") : QImage();
    TPremiereImage premiere;
    premiere.Toile = QSize(int(Mot24(vp8x + 4)) + 1, int(Mot24(vp8x + 7)) + 1);
    if (!TailleAdmise(premiere.Toile) || !SauteMorceau(flux, longueur - 10) ||
        !PremiereImageWebp(flux, quint8(vp8x[0]), premiere))
        return {};
    QBuffer seule(&premiere.Fichier);
    seule.open(QIODevice::ReadOnly);
    return SurToile(LitParQt(seule, "webp"), premiere.Toile, premiere.Place);
}

} // namespace Photos
