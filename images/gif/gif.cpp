// Les GIF, décodés par notre LZW au fil de la lecture du fichier : seule la première image,
// sous l'échéance regardée à chaque sous-bloc, et rien n'est lu au-delà de son dernier pixel.
#include "gif.h"

#include "images/commun/ajustement.h"
#include "images/commun/bornes.h"
#include "images/commun/flux.h"
#include "images/commun/source.h"
#include "images/commun/toile.h"
#include "lzw.h"

#include "bitmap/octets.h"

#include <QImage>
#include <cstring>
#include <memory>
#include <type_traits>

namespace Photos {
namespace {

constexpr int Extension = 0x21, Image = 0x2C, Controle = 0xF9;

// Le nombre d'entrées d'une table de couleurs qu'annonce un octet de drapeaux.
int EntreesTable(int drapeaux)
{
    return drapeaux & 0x80 ? 2 << (drapeaux & 7) : 0;
}

// Une table de couleurs ; ce qui n'y est pas, comme l'index transparent, reste transparent.
bool LitTable(TFlux &flux, int entrees, QRgb (&couleurs)[256])
{
    uchar rvb[3 * 256];
    if (!flux.Lit(reinterpret_cast<char *>(rvb), 3 * entrees))
        return false;
    for (int i = 0; i < 256; ++i)
        couleurs[i] = i < entrees ? qRgb(rvb[3 * i], rvb[3 * i + 1], rvb[3 * i + 2]) : 0;
    return true;
}

// Les sous-blocs d'une extension : du contrôle de l'image, seul l'index transparent compte.
bool LitExtension(TFlux &flux, int &transparent)
{
    const int etiquette = flux.Octet();
    if (etiquette < 0)
        return false;
    for (bool premier = true;; premier = false) {
        const int longueur = flux.Octet();
        if (longueur <= 0)
            return longueur == 0;
        if (premier && etiquette == Controle && longueur >= 4) {
            uchar controle[4];
            if (!flux.Lit(reinterpret_cast<char *>(controle), 4))
                return false;
            transparent = controle[0] & 1 ? controle[3] : -1;
            if (!flux.Saute(longueur - 4))
                return false;
        } else if (!flux.Saute(longueur)) {
            return false;
        }
    }
}

// Les lignes de l'image, posées à leur place sur la toile (ce qui en déborde est passé), dans
// l'ordre de l'entrelacement s'il y en a un : quatre passes, une ligne sur huit à partir de 0,
// puis de 4, une sur quatre à partir de 2, une sur deux à partir de 1. Les pixels sont leurs
// couleurs (QRgb, une toile de 32 bits) ou leurs index (uchar, une image à palette).
template <typename TPixel> class TLignes : public TPixelsGif
{
public:
    TLignes(QImage &toile, QSize taille, QPoint place, const QRgb (&couleurs)[256], bool entrelacee)
        : toile(toile), taille(taille), place(place),
          visibles(qBound(0, toile.width() - place.x(), taille.width())), couleurs(couleurs),
          passe(entrelacee ? 0 : 4), derniere(entrelacee ? 3 : 4), ligne(Ligne())
    {
    }

    void Pose(const uchar *index, int n) override
    {
        while (n > 0) {
            const int part = qMin(n, taille.width() - x);
            if (ligne)
                for (int c = x, fin = qMin(x + part, visibles); c < fin; ++c)
                    ligne[c] = Pixel(index[c - x]);
            x += part;
            index += part;
            n -= part;
            if (x == taille.width())
                LigneSuivante();
        }
    }

private:
    // La cinquième : les lignes sans entrelacement.
    static constexpr int Debut[5] = {0, 4, 2, 1, 0}, Pas[5] = {8, 8, 4, 2, 1};

    TPixel Pixel(uchar index) const
    {
        if constexpr (std::is_same_v<TPixel, QRgb>)
            return couleurs[index];
        else
            return index;
    }

    // La ligne y de l'image sur la toile, à sa place ; nulle hors de la toile ou après la
    // dernière (le décodeur ne donne alors plus rien).
    TPixel *Ligne()
    {
        const int rangee = place.y() + y;
        if (y >= taille.height() || rangee >= toile.height() || visibles == 0)
            return nullptr;
        return reinterpret_cast<TPixel *>(toile.scanLine(rangee)) + place.x();
    }

    void LigneSuivante()
    {
        x = 0;
        y += Pas[passe];
        while (y >= taille.height() && passe < derniere)
            y = Debut[++passe];
        ligne = Ligne();
    }

    QImage &toile;
    const QSize taille;
    const QPoint place;
    const int visibles; // les colonnes de l'image qui tombent sur la toile
    const QRgb (&couleurs)[256];
    int passe;
    const int derniere;
    int x = 0, y = 0;
    TPixel *ligne;
};

// Les données LZW de l'image, sous-bloc après sous-bloc, jusqu'à son dernier pixel. Ce qui
// suit le sous-bloc qui l'achève n'est pas lu : seul l'octet d'après doit être là, sans quoi
// le fichier est coupé.
bool DecodeDonnees(TFlux &flux, TLzw &lzw, TPixelsGif &lignes, const TEcheance &echeance)
{
    uchar bloc[255];
    while (lzw.Reste() > 0) {
        const int longueur = flux.Octet();
        if (longueur <= 0 || lzw.Fini() || echeance.Depassee() ||
            !flux.Lit(reinterpret_cast<char *>(bloc), longueur) ||
            !lzw.Decode(bloc, longueur, lignes))
            return false;
    }
    return flux.Octet() >= 0;
}

struct TGif
{
    QSize Toile;
    QPoint Place;
    QSize Taille;
    int Drapeaux = 0; // ceux du descripteur de l'image
    int Transparent = -1;
    QRgb Couleurs[256] = {};
};

// L'en-tête, l'écran logique et sa table, les extensions, jusqu'au descripteur de la première
// image et sa table à elle.
bool LitEntete(TFlux &flux, TGif &gif)
{
    uchar ecran[13];
    if (!flux.Lit(reinterpret_cast<char *>(ecran), 13) ||
        (std::memcmp(ecran, "GIF87a", 6) != 0 && std::memcmp(ecran, "GIF89a", 6) != 0))
        return false;
    gif.Toile = QSize(Bitmap::Mot16(ecran + 6), Bitmap::Mot16(ecran + 8));
    if (!LitTable(flux, EntreesTable(ecran[10]), gif.Couleurs))
        return false;
    for (;;) {
        const int bloc = flux.Octet();
        if (bloc == Extension) {
            if (!LitExtension(flux, gif.Transparent))
                return false;
        } else if (bloc == Image) {
            uchar descripteur[9];
            if (!flux.Lit(reinterpret_cast<char *>(descripteur), 9))
                return false;
            gif.Place = QPoint(Bitmap::Mot16(descripteur), Bitmap::Mot16(descripteur + 2));
            gif.Taille = QSize(Bitmap::Mot16(descripteur + 4), Bitmap::Mot16(descripteur + 6));
            gif.Drapeaux = descripteur[8];
            return !(gif.Drapeaux & 0x80) ||
                   LitTable(flux, EntreesTable(gif.Drapeaux), gif.Couleurs);
        } else {
            return false; // fin du fichier ou bloc inconnu avant toute image
        }
    }
}

// Réduite (--fit, une toile plus grande que le cadre) : les index de la part de l'image qui
// tombe sur la toile, puis leur moyenne des surfaces droit à la taille de sortie ; la toile
// n'est jamais faite. Un écran logique immense autour d'un seul pixel ne coûte que la sortie.
QImage LitReduite(TFlux &flux, TLzw &lzw, const TGif &gif, QSize montree, const TEcheance &echeance)
{
    const QRect visible = QRect(gif.Place, gif.Taille) & QRect(QPoint(), gif.Toile);
    QImage index(visible.size(), QImage::Format_Indexed8);
    if (index.isNull() && !visible.isEmpty())
        return {};
    index.setColorTable(QList<QRgb>(std::begin(gif.Couleurs), std::end(gif.Couleurs)));
    TLignes<uchar> lignes(index, gif.Taille, QPoint(), gif.Couleurs, gif.Drapeaux & 0x40);
    if (!DecodeDonnees(flux, lzw, lignes, echeance))
        return {};
    return Ajustement::ReduitSurToile(index, gif.Toile, visible.topLeft(), montree);
}

// Entière : l'image se décode droit sur la toile, une seule image en mémoire.
QImage LitEntiere(TFlux &flux, TLzw &lzw, const TGif &gif, const TEcheance &echeance)
{
    bool opaque = true;
    for (const QRgb couleur : gif.Couleurs)
        opaque = opaque && qAlpha(couleur) == 255;
    const bool couvre = gif.Taille == gif.Toile && gif.Place.isNull();
    QImage toile(gif.Toile,
                 couvre && opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (toile.isNull())
        return {};
    if (!couvre)
        toile.fill(Qt::transparent);
    TLignes<QRgb> lignes(toile, gif.Taille, gif.Place, gif.Couleurs, gif.Drapeaux & 0x40);
    if (!DecodeDonnees(flux, lzw, lignes, echeance))
        return {};
    return toile;
}

} // namespace

bool EstGif(QByteArrayView tete)
{
    return tete.startsWith("GIF87a") || tete.startsWith("GIF89a");
}

// La première image, décodée à sa place sur une toile transparente de la taille de l'écran
// logique, comme le font les navigateurs (sans la couleur de fond de l'écran) ; un écran nul
// (fichier maladroit) prend l'étendue de l'image. Un index hors de la table est transparent,
// comme l'index transparent : ces pixels prennent la couleur de la fenêtre.
QImage LitGif(QIODevice &fichier, const TDemande &demande)
{
    TSource borne(fichier, &demande.Echeance);
    TFlux flux(borne);
    TGif gif;
    if (!LitEntete(flux, gif) || !TailleAdmise(gif.Taille))
        return {};
    if (gif.Toile.isEmpty())
        gif.Toile = QSize(gif.Place.x() + gif.Taille.width(), gif.Place.y() + gif.Taille.height());
    const QSize montree = Ajustement::TailleAjustee(gif.Toile, demande.Cadre);
    const bool reduite = montree != gif.Toile;
    const int tailleMin = flux.Octet();
    if (!TLzw::TailleAdmise(tailleMin) || !TailleAdmise(gif.Toile) ||
        (!reduite && !ToileAdmise(gif.Taille, gif.Toile, gif.Place, demande.Cadre)))
        return {};
    demande.Echeance.Accorde(gif.Taille);
    if (gif.Transparent >= 0)
        gif.Couleurs[gif.Transparent] = 0;
    const auto lzw =
        std::make_unique<TLzw>(tailleMin, qint64(gif.Taille.width()) * gif.Taille.height());
    return reduite ? LitReduite(flux, *lzw, gif, montree, demande.Echeance)
                   : LitEntiere(flux, *lzw, gif, demande.Echeance);
}

} // namespace Photos
