#include "bmp.h"

#include "bitmap/decodeur.h"
#include "bitmap/entete.h"
#include "images/commun/bornes.h"
#include "images/commun/source.h"

#include <QColorSpace>
#include <QList>
#include <QPointF>
#include <cmath>

namespace Photos {
namespace {

constexpr int DebutInfo = 14; // l'en-tête d'information suit celui du fichier

// Une couleur CIEXYZ de l'en-tête (trois nombres de 2.30 bits) en chromaticité x, y.
bool Chromaticite(const quint32 *mots, QPointF &xy, double xyz[3])
{
    for (int i = 0; i < 3; ++i)
        xyz[i] = mots[i] / double(1 << 30);
    const double somme = xyz[0] + xyz[1] + xyz[2];
    if (!(somme > 0))
        return false;
    xy = QPointF(xyz[0] / somme, xyz[1] / somme);
    return true;
}

// Une courbe de gamma (16.16 bits) en table, pour les canaux qui n'ont pas le même.
QList<uint16_t> Courbe(double gamma)
{
    QList<uint16_t> table(1024);
    for (int i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint16_t>(std::lround(65535 * std::pow(i / 1023.0, gamma)));
    return table;
}

// LCS_CALIBRATED_RGB : les trois primaires en CIEXYZ (le blanc est leur somme) et un gamma
// par canal. Des primaires ou des gammas nuls, fréquents, ne décrivent rien.
QColorSpace EspaceCalibre(const Bitmap::EspaceCouleurs &espace)
{
    QPointF primaires[3];
    double xyz[3][3], blanc[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        if (!Chromaticite(espace.Primaires.data() + 3 * c, primaires[c], xyz[c]))
            return {};
        for (int i = 0; i < 3; ++i)
            blanc[i] += xyz[c][i];
    }
    const double somme = blanc[0] + blanc[1] + blanc[2];
    const QPointF pointBlanc(blanc[0] / somme, blanc[1] / somme);
    double gammas[3];
    for (int c = 0; c < 3; ++c) {
        gammas[c] = espace.Gammas[c] / 65536.0;
        if (!(gammas[c] >= 0.1 && gammas[c] <= 10))
            return {};
    }
    if (gammas[0] == gammas[1] && gammas[1] == gammas[2])
        return QColorSpace(pointBlanc, primaires[0], primaires[1], primaires[2],
                           QColorSpace::TransferFunction::Gamma, float(gammas[0]));
    return QColorSpace(pointBlanc, primaires[0], primaires[1], primaires[2], Courbe(gammas[0]),
                       Courbe(gammas[1]), Courbe(gammas[2]));
}

// PROFILE_EMBEDDED : un profil ICC à tant d'octets du début de l'en-tête d'information.
// Un profil lié (PROFILE_LINKED) nomme un fichier : il n'est jamais suivi.
QColorSpace ProfilEnfoui(QIODevice &fichier, const Bitmap::EspaceCouleurs &espace)
{
    const qint64 debut = DebutInfo + qint64(espace.DebutProfil), taille = espace.TailleProfil;
    if (taille <= 0 || taille > ProfilMax || debut + taille > fichier.size() ||
        !fichier.seek(debut))
        return {};
    return QColorSpace::fromIccProfile(fichier.read(taille));
}

// L'espace de couleurs que dit l'en-tête d'un bitmap de version 4 ou 5 ; invalide s'il n'en
// dit pas, s'il dit sRGB, ou s'il ne se lit pas.
QColorSpace EspaceBitmap(QIODevice &fichier, const Bitmap::EspaceCouleurs &espace)
{
    if (espace.TailleInfo == 0)
        return {};
    switch (espace.Type) {
    case 0:
        return EspaceCalibre(espace);
    case 0x4D424544: // « MBED »
        return espace.TailleInfo == 124 ? ProfilEnfoui(fichier, espace) : QColorSpace();
    default:
        return {};
    }
}

} // namespace

bool EstBmp(QByteArrayView tete)
{
    return tete.startsWith("BM");
}

// Le nôtre, avec la transparence que porte le bitmap et son espace de couleurs.
QImage LitBmp(QIODevice &fichier, const TDemande &demande)
{
    TSource borne(fichier, &demande.Echeance);
    Bitmap::EspaceCouleurs espace;
    QImage image = Bitmap::Decode(borne, true, &espace);
    if (!image.isNull())
        image.setColorSpace(EspaceBitmap(fichier, espace));
    return image;
}

} // namespace Photos
