// Les WebP, lus par libwebp : du fichier, on ne lit que les morceaux de l'image (ou de la
// première image d'une animation), qu'on lui donne en un fichier d'une seule image ; il la
// réduit lui-même au décodage (--fit), ou la décode droit à sa place sur la toile.
#include "webp.h"

#include "images/commun/ajustement.h"
#include "images/commun/bornes.h"
#include "images/commun/flux.h"
#include "images/commun/source.h"
#include "vp8l.h"

#include <QColorSpace>
#include <QtEndian>
#include <cstring>
#include <webp/decode.h>

namespace Photos {
namespace {

constexpr quint8 AvecIcc = 0x20, AvecAlpha = 0x10, Anime = 0x02;
// Les données d'une image ne pèsent jamais plus que ses pixels, à quatre octets chacun : au-delà,
// le fichier n'est pas une photo, et libwebp devrait les tenir en entier.
constexpr qint64 DonneesEnPlus = 1024 * 1024;

quint32 Mot24(const char *p)
{
    return static_cast<uchar>(p[0]) | static_cast<uchar>(p[1]) << 8 |
           static_cast<uchar>(p[2]) << 16;
}

void EcritMot24(char *p, quint32 valeur)
{
    p[0] = char(valeur & 0xFF);
    p[1] = char(valeur >> 8 & 0xFF);
    p[2] = char(valeur >> 16 & 0xFF);
}

// Un morceau du conteneur RIFF : sa nature et la longueur de ses données, bornée par ce qui
// reste (l'octet qui rend paire une longueur impaire peut manquer au dernier).
bool EnteteMorceau(TFlux &flux, char nature[4], qint64 &longueur)
{
    char entete[8];
    if (!flux.Lit(entete, 8))
        return false;
    std::memcpy(nature, entete, 4);
    longueur = qFromLittleEndian<quint32>(entete + 4);
    return longueur <= flux.Reste() || Refuse(TRefus::Tronque);
}

qint64 AvecBourrage(qint64 longueur)
{
    return longueur + (longueur & 1);
}

// Ce que le parcours du fichier a trouvé.
struct TWebp
{
    quint8 Drapeaux = 0; // ceux de VP8X
    QSize Toile;         // VP8X : celle de l'animation
    QPoint Place;        // de la première image, sur la toile
    QByteArray Icc;
    TPlage Alpha, Image; // les morceaux ALPH et VP8 ou VP8L, en-têtes compris
};

// Les morceaux d'une image, dans le morceau ANMF qui commence ici (ses 16 octets de place,
// de taille et de durée lus) et qui s'étend sur tant d'octets.
bool MorceauxImage(TFlux &flux, qint64 reste, TWebp &webp)
{
    while (reste >= 8) {
        const qint64 debut = flux.Position();
        char nature[4];
        qint64 longueur = 0;
        if (!EnteteMorceau(flux, nature, longueur) || 8 + longueur > reste)
            return false;
        const qint64 tout = qMin(8 + AvecBourrage(longueur), reste);
        if (Nature(nature, "ALPH"))
            webp.Alpha = {debut, 8 + longueur};
        if (Nature(nature, "VP8 ") || Nature(nature, "VP8L")) {
            webp.Image = {debut, 8 + longueur};
            return true;
        }
        if (!flux.Saute(tout - 8))
            return false;
        reste -= tout;
    }
    return false;
}

// Le parcours : VP8X, le profil, puis l'image (ou la première d'une animation). Faux si un
// morceau annonce plus que ce qui reste, ou s'il n'y a pas d'image.
bool Parcourt(TFlux &flux, TWebp &webp)
{
    if (!flux.Saute(12))
        return false;
    for (;;) {
        const qint64 debut = flux.Position();
        char nature[4];
        qint64 longueur = 0;
        if (!EnteteMorceau(flux, nature, longueur))
            return false;
        qint64 lus = 0;
        if (Nature(nature, "VP8X") && longueur >= 10) {
            char vp8x[10];
            if (!flux.Lit(vp8x, 10))
                return false;
            lus = 10;
            webp.Drapeaux = quint8(vp8x[0]);
            webp.Toile = QSize(int(Mot24(vp8x + 4)) + 1, int(Mot24(vp8x + 7)) + 1);
        } else if (Nature(nature, "ICCP") && longueur <= ProfilMax) {
            if (!flux.Ajoute(webp.Icc, longueur))
                return false;
            lus = longueur;
        } else if (Nature(nature, "ANMF") && longueur >= 16) {
            char entete[16];
            if (!flux.Lit(entete, 16))
                return false;
            webp.Place = QPoint(2 * int(Mot24(entete)), 2 * int(Mot24(entete + 3)));
            return MorceauxImage(flux, longueur - 16, webp);
        } else if (Nature(nature, "ALPH")) {
            webp.Alpha = {debut, 8 + longueur};
        } else if (Nature(nature, "VP8 ") || Nature(nature, "VP8L")) {
            webp.Image = {debut, 8 + longueur};
            return true;
        }
        const qint64 reste = AvecBourrage(longueur) - lus;
        if (!flux.Saute(qMin(reste, flux.Reste())))
            return false;
    }
}

// Lit un morceau, en-tête compris, à la fin du fichier d'une seule image ; bourré s'il est
// impair.
bool AjouteMorceau(QIODevice &fichier, TPlage morceau, QByteArray &seule)
{
    const qsizetype avant = seule.size();
    seule.resize(avant + AvecBourrage(morceau.Longueur), '\0');
    return fichier.seek(morceau.Debut) &&
           fichier.read(seule.data() + avant, morceau.Longueur) == morceau.Longueur;
}

// L'image, ou la première d'une animation, en un fichier WebP d'une seule image que libwebp
// décode seul : la transparence à part (ALPH) demande un VP8X.
bool FichierSeul(QIODevice &fichier, const TWebp &webp, QSize taille, QByteArray &seule)
{
    const qint64 donnees = webp.Alpha.Longueur + webp.Image.Longueur;
    if (donnees > 4 * qint64(taille.width()) * taille.height() + DonneesEnPlus)
        return false;
    seule = QByteArray("RIFF\0\0\0\0WEBP", 12);
    if (webp.Alpha.Longueur > 0) {
        char vp8x[18] = {'V', 'P', '8', 'X', 10, 0, 0, 0, char(AvecAlpha)};
        EcritMot24(vp8x + 12, quint32(taille.width() - 1));
        EcritMot24(vp8x + 15, quint32(taille.height() - 1));
        seule.append(vp8x, sizeof vp8x);
        if (!AjouteMorceau(fichier, webp.Alpha, seule))
            return false;
    }
    if (!AjouteMorceau(fichier, webp.Image, seule))
        return false;
    qToLittleEndian(quint32(seule.size() - 8), seule.data() + 4);
    return true;
}

// La taille de l'image, dite par les premiers octets de ses données.
QSize TailleDe(QIODevice &fichier, TPlage image)
{
    if (!fichier.seek(image.Debut))
        return {};
    const QByteArray debut = fichier.read(qMin<qint64>(image.Longueur, 64));
    int l = 0, h = 0;
    if (!WebPGetInfo(reinterpret_cast<const uint8_t *>(debut.constData()), size_t(debut.size()), &l,
                     &h))
        return {};
    return QSize(l, h);
}

// Ce que libwebp tiendra, en plus de l'image qu'il rend, pour un flux sans perte de cette
// taille : ses pixels, ceux des images annexes, à quatre octets chacun, et les tables de
// Huffman. Faux si le flux ne se lit pas jusque-là.
bool TenuSansPerte(const char *octets, qsizetype n, QSize taille, const TEcheance &echeance,
                   qint64 &tenu)
{
    TFluxSansPerte flux;
    if (!LitFluxSansPerte(reinterpret_cast<const uchar *>(octets), n, taille, echeance, flux))
        return false;
    tenu +=
        4 * (qint64(taille.width()) * taille.height() + flux.PixelsAnnexes) + OctetsHuffman(flux);
    return true;
}

// Ce que libwebp tiendra pour le fichier d'une seule image : des flux sans perte de l'image
// et de son canal alpha, jugés avant lui ; rien de plus que l'image pour un flux avec perte.
bool TenuParLibwebp(const QByteArray &seule, const TWebp &webp, QSize taille,
                    const TEcheance &echeance, qint64 &tenu)
{
    tenu = 0;
    const qsizetype image = seule.size() - AvecBourrage(webp.Image.Longueur);
    const char *morceau = seule.constData() + image;
    if (Nature(morceau, "VP8L") &&
        (webp.Image.Longueur < 13 ||
         !TenuSansPerte(morceau + 13, webp.Image.Longueur - 13, taille, echeance, tenu)))
        return false;
    // ALPH suit RIFF et VP8X ; son premier octet dit sa compression (1 : sans perte).
    const char *alpha = seule.constData() + 30;
    return webp.Alpha.Longueur < 9 || (alpha[8] & 3) != 1 ||
           TenuSansPerte(alpha + 9, webp.Alpha.Longueur - 9, taille, echeance, tenu);
}

// Décode l'image de cette taille dans celle-ci : à sa taille (réduite par libwebp), ou à cette
// place sur une toile, ce qui en déborde coupé.
bool Decode(const QByteArray &seule, QSize taille, QImage &image, QPoint place, bool toile)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return false;
    // Le filtre d'une image avec perte se fait sur un second fil, à côté du décodage.
    config.options.use_threads = 1;
    QSize sortie = image.size();
    if (toile) {
        sortie = taille.boundedTo(image.size() - QSize(place.x(), place.y()));
        if (sortie.isEmpty())
            return true;
        config.options.use_cropping = sortie != taille;
        config.options.crop_width = sortie.width();
        config.options.crop_height = sortie.height();
    } else if (sortie != taille) {
        config.options.use_scaling = 1;
        config.options.scaled_width = sortie.width();
        config.options.scaled_height = sortie.height();
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    config.output.colorspace = MODE_bgrA; // prémultiplié, comme QImage::Format_ARGB32_Premultiplied
#else
    config.output.colorspace = MODE_Argb;
#endif
    config.output.is_external_memory = 1;
    const qsizetype decalage = place.y() * image.bytesPerLine() + place.x() * 4;
    config.output.u.RGBA.rgba = image.bits() + decalage;
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes() - decalage);
    const bool reussi = WebPDecode(reinterpret_cast<const uint8_t *>(seule.constData()),
                                   size_t(seule.size()), &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    return reussi;
}

} // namespace

bool EstWebp(QByteArrayView tete)
{
    return tete.size() >= 12 && tete.startsWith("RIFF") && tete.sliced(8, 4) == "WEBP";
}

// Une image fixe, décodée droit à la taille qui tient dans le cadre ; la première d'une
// animation, décodée à sa place sur une toile transparente de la taille de l'animation.
QImage LitWebp(QIODevice &original, const TDemande &demande)
{
    TSource fichier(original, &demande.Echeance);
    TWebp webp;
    {
        TFlux flux(fichier);
        if (!Parcourt(flux, webp))
            return {};
    }
    const QSize taille = TailleDe(fichier, webp.Image);
    const bool anime = webp.Drapeaux & Anime;
    if (!TailleAdmise(taille) || (anime && !TailleAdmise(webp.Toile)))
        return {};
    demande.Echeance.Accorde(anime ? webp.Toile : taille);
    QByteArray seule;
    WebPBitstreamFeatures traits;
    if (!FichierSeul(fichier, webp, taille, seule) ||
        WebPGetFeatures(reinterpret_cast<const uint8_t *>(seule.constData()), size_t(seule.size()),
                        &traits) != VP8_STATUS_OK ||
        traits.has_animation || QSize(traits.width, traits.height) != taille)
        return {};
    // Sans perte, l'en-tête ne fait que suggérer qu'il n'y a pas de transparence : les
    // données en ont peut-être.
    const bool alpha = traits.has_alpha || traits.format == 2 || anime;
    const QImage::Format format =
        alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QSize sortie = anime ? webp.Toile : Ajustement::TailleAjustee(taille, demande.Cadre);
    qint64 tenu = 0;
    if (!TenuParLibwebp(seule, webp, taille, demande.Echeance, tenu))
        return {};
    if (tenu + 4 * qint64(sortie.width()) * sortie.height() > TravailPermis(taille, 4, sortie)) {
        Refuse(TRefus::Memoire);
        return {};
    }
    QImage image(sortie, format);
    if (image.isNull())
        return {};
    if (anime)
        image.fill(Qt::transparent);
    if (!Decode(seule, taille, image, anime ? webp.Place : QPoint(), anime))
        return {};
    if ((webp.Drapeaux & AvecIcc) && !webp.Icc.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(webp.Icc));
    return image;
}

} // namespace Photos
