#include "formats.h"
#include "photos.h"
#include "structures.h"

#include <QBuffer>

namespace Photos {
namespace {

quint16 Mot(const char *p)
{
    return static_cast<quint16>(static_cast<uchar>(p[0]) | static_cast<uchar>(p[1]) << 8);
}

void EcritMot(char *p, int valeur)
{
    p[0] = static_cast<char>(valeur & 0xFF);
    p[1] = static_cast<char>(valeur >> 8);
}

// Taille d'une table de couleurs annoncée par un octet de drapeaux.
qint64 TableCouleurs(char drapeaux)
{
    return drapeaux & 0x80 ? 3 * (qint64(2) << (drapeaux & 7)) : 0;
}

// Recopie une suite de sous-blocs (longueur, données) jusqu'au bloc vide compris.
bool CopieSousBlocs(TFlux &flux, QByteArray &sortie)
{
    for (;;) {
        const int longueur = flux.Octet();
        if (longueur < 0)
            return false;
        sortie.append(static_cast<char>(longueur));
        if (longueur == 0)
            return true;
        if (!flux.Ajoute(sortie, longueur))
            return false;
    }
}

} // namespace

// L'image mise à part garde ses extensions (la transparence y est dite) ; son écran logique
// prend sa taille, et elle s'y place en (0, 0).
bool PremiereImageGif(TFlux &flux, TPremiereImage &premiere)
{
    QByteArray &sortie = premiere.Fichier;
    if (!flux.Ajoute(sortie, 13) || (!sortie.startsWith("GIF87a") && !sortie.startsWith("GIF89a")))
        return false;
    premiere.Toile = QSize(Mot(sortie.constData() + 6), Mot(sortie.constData() + 8));
    if (!flux.Ajoute(sortie, TableCouleurs(sortie[10])))
        return false;
    for (;;) {
        const int bloc = flux.Octet();
        if (bloc == 0x21) {
            const int etiquette = flux.Octet();
            if (etiquette < 0)
                return false;
            sortie.append('\x21').append(static_cast<char>(etiquette));
            if (!CopieSousBlocs(flux, sortie))
                return false;
        } else if (bloc == 0x2C) {
            char descripteur[9];
            if (!flux.Lit(descripteur, 9))
                return false;
            premiere.Place = QPoint(Mot(descripteur), Mot(descripteur + 2));
            const int largeur = Mot(descripteur + 4), hauteur = Mot(descripteur + 6);
            EcritMot(descripteur, 0);
            EcritMot(descripteur + 2, 0);
            EcritMot(sortie.data() + 6, largeur);
            EcritMot(sortie.data() + 8, hauteur);
            sortie.append('\x2C').append(descripteur, 9);
            // La table locale, la taille initiale du code LZW, puis les données.
            if (!flux.Ajoute(sortie, TableCouleurs(descripteur[8]) + 1) ||
                !CopieSousBlocs(flux, sortie))
                return false;
            sortie.append('\x3B');
            return true;
        } else {
            return false; // fin du fichier ou bloc inconnu avant toute image
        }
    }
}

// Qt comblerait de la couleur de fond de l'écran logique ce que la première image ne couvre
// pas : elle est lue seule, puis posée sur une toile transparente, comme le font les
// navigateurs. Un écran logique nul (fichier maladroit) prend l'étendue de l'image.
QImage LitGif(QIODevice &fichier, const TDemande &demande)
{
    TSource borne(fichier, &demande.Echeance);
    TFlux flux(borne);
    TPremiereImage premiere;
    if (!PremiereImageGif(flux, premiere))
        return {};
    // La taille de l'image mise à part est celle de son écran logique.
    const QSize taille(Mot(premiere.Fichier.constData() + 6),
                       Mot(premiere.Fichier.constData() + 8));
    QSize toile = premiere.Toile;
    if (toile.isEmpty())
        toile = QSize(premiere.Place.x() + taille.width(), premiere.Place.y() + taille.height());
    if (!ToileAdmise(taille, toile, premiere.Place, demande.Cadre))
        return {};
    QBuffer seule(&premiere.Fichier);
    seule.open(QIODevice::ReadOnly);
    QImage image = LitParQt(seule, "gif", demande);
    if (image.size() != taille)
        return {};
    // Même sans transparence, Qt écrit transparent un index hors de la table : ces pixels
    // prennent aussi la couleur de la fenêtre.
    if (image.format() == QImage::Format_RGB32)
        image.reinterpretAsFormat(QImage::Format_ARGB32);
    return SurToile(std::move(image), toile, premiere.Place);
}

} // namespace Photos
