// Les icônes et les curseurs : un répertoire de seize octets par image, puis les images, chacune
// un PNG ou un bitmap sans en-tête de fichier (DIB), de hauteur doublée : ses pixels, puis un
// masque ET d'un bit par pixel qui dit ce qui est transparent.
#include "ico.h"

#include "bitmap/decodeur.h"
#include "images/commun/bornes.h"
#include "images/commun/source.h"
#include "images/exif/zone.h"
#include "images/png/png.h"

#include <QList>
#include <QtEndian>
#include <cstring>

namespace Photos {
namespace {

constexpr qint64 Entete = 6, Entree = 16;
constexpr qint64 EnteteFichierBmp = 14;
constexpr char SignaturePng[] = "\x89PNG\r\n\x1A\n";

// Une image du répertoire, jugée à son propre en-tête (celui du répertoire n'a qu'un octet par
// côté : 0 y vaut 256, et les PNG plus grands y mentent).
struct TImageIco
{
    qint64 Debut = 0, Longueur = 0;
    bool Png = false;
    QSize Taille;
    int Bits = 0;
};

quint32 Mot32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}

quint16 Mot16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}

// Ce que dit le début des données d'une image : un PNG (sa taille dans IHDR) ou un en-tête de
// bitmap connu (sa hauteur doublée, pour le masque) ; faux pour autre chose.
bool JugeDonnees(const uchar *d, qint64 n, TImageIco &image)
{
    if (n >= 24 && std::memcmp(d, SignaturePng, 8) == 0) {
        image.Png = true;
        image.Taille = QSize(int(qMin<quint32>(qFromBigEndian<quint32>(d + 16), 1u << 30)),
                             int(qMin<quint32>(qFromBigEndian<quint32>(d + 20), 1u << 30)));
        image.Bits = 32;
        return true;
    }
    if (n < 16)
        return false;
    const quint32 entete = Mot32(d);
    if (entete != 40 && entete != 52 && entete != 56 && entete != 108 && entete != 124)
        return false;
    const auto largeur = qint32(Mot32(d + 4)), hauteur = qint32(Mot32(d + 8));
    if (largeur <= 0 || hauteur <= 0 || hauteur % 2 != 0)
        return false;
    image.Taille = QSize(largeur, hauteur / 2);
    image.Bits = Mot16(d + 14);
    return true;
}

// L'image de cette entrée du répertoire (qui en a tant), jugée au début de ses données ; faux si
// elle ne commence pas après lui comme un PNG ou un bitmap. Elle peut passer la fin du fichier.
bool Image(const Exif::TZone &fichier, const uchar *entree, qint64 nombre, TImageIco &image)
{
    image.Longueur = Mot32(entree + 8);
    image.Debut = Mot32(entree + 12);
    uchar debut[24];
    const quint64 n = qMin<quint64>(sizeof debut, fichier.Taille() -
                                                      qMin<quint64>(fichier.Taille(), image.Debut));
    return image.Longueur >= 16 && image.Debut >= Entete + nombre * Entree &&
           fichier.Lit(quint64(image.Debut), debut, n) &&
           JugeDonnees(debut, qMin<qint64>(qint64(n), image.Longueur), image);
}

// Le répertoire, chaque image jugée et dans le fichier ; faux sinon.
bool Repertoire(const Exif::TZone &fichier, QList<TImageIco> &images)
{
    uchar entete[Entete];
    if (!fichier.Lit(0, entete, Entete))
        return false;
    const qint64 nombre = Mot16(entete + 4);
    const QByteArray table = fichier.Octets(Entete, quint64(nombre * Entree));
    if (nombre == 0 || table.size() != nombre * Entree)
        return Refuse(TRefus::Tronque);
    for (qint64 i = 0; i < nombre; ++i) {
        TImageIco image;
        if (!Image(fichier, reinterpret_cast<const uchar *>(table.constData()) + i * Entree, nombre,
                   image))
            return false;
        if (quint64(image.Debut + image.Longueur) > fichier.Taille())
            return Refuse(TRefus::Tronque);
        images.append(image);
    }
    return true;
}

// La plus grande, puis la plus profonde ; la première à égalité.
TImageIco LaPlusGrande(const QList<TImageIco> &images)
{
    TImageIco choisie = images.first();
    for (const TImageIco &image : images) {
        const qint64 aire = qint64(image.Taille.width()) * image.Taille.height();
        const qint64 meilleure = qint64(choisie.Taille.width()) * choisie.Taille.height();
        if (aire > meilleure || (aire == meilleure && image.Bits > choisie.Bits))
            choisie = image;
    }
    return choisie;
}

// Les octets de la palette (ou des masques de couleurs) entre l'en-tête du DIB et ses pixels.
qint64 OctetsEntre(const uchar *dib)
{
    const quint32 entete = Mot32(dib), compression = Mot32(dib + 16), utilisees = Mot32(dib + 32);
    const int bits = Mot16(dib + 14);
    if (bits <= 8)
        return 4 * qint64(utilisees != 0 && utilisees < (1u << bits) ? utilisees : 1u << bits);
    return entete == 40 && compression == 3 ? 12 : 0;
}

// Le masque ET appliqué : un bit levé rend le pixel transparent. Les lignes vont de bas en haut,
// chacune alignée sur 32 bits.
QImage AppliqueMasque(QImage image, const QByteArray &masque, qint64 pas)
{
    image.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *m = reinterpret_cast<const uchar *>(masque.constData()) +
                        qint64(image.height() - 1 - y) * pas;
        auto *ligne = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (m[x >> 3] & (0x80 >> (x & 7)))
                ligne[x] = 0;
    }
    return image;
}

// Un DIB de l'icône, décodé par notre décodeur de bitmaps : on lui donne un en-tête de fichier
// refait et l'en-tête du DIB à sa vraie hauteur, devant les pixels du fichier.
QImage LitDib(QIODevice &fichier, const TImageIco &image, const TEcheance &echeance)
{
    if (!fichier.seek(image.Debut))
        return {};
    const quint32 tailleEntete = qFromLittleEndian<quint32>(fichier.peek(4).constData());
    QByteArray dib = fichier.read(tailleEntete);
    if (dib.size() != qint64(tailleEntete) || tailleEntete + 16 > quint64(image.Longueur))
        return {};
    auto *d = reinterpret_cast<uchar *>(dib.data());
    const qint64 entre = OctetsEntre(d);
    qToLittleEndian<qint32>(image.Taille.height(), d + 8);
    qToLittleEndian<quint32>(0, d + 20); // la taille des pixels, que le masque suit
    QByteArray fichierBmp(EnteteFichierBmp, '\0');
    auto *f = reinterpret_cast<uchar *>(fichierBmp.data());
    f[0] = 'B';
    f[1] = 'M';
    qToLittleEndian<quint32>(quint32(EnteteFichierBmp + image.Longueur), f + 2);
    qToLittleEndian<quint32>(quint32(EnteteFichierBmp + tailleEntete + entre), f + 10);
    const qint64 reste = image.Longueur - tailleEntete;
    TSource source(fichier, &echeance,
                   {TPlage(fichierBmp), TPlage(dib), TPlage(image.Debut + tailleEntete, reste)});
    QImage pixels = Bitmap::Decode(source, true);
    if (pixels.isNull() || pixels.hasAlphaChannel())
        return pixels;
    // Sans alpha, le masque dit ce qui est transparent ; une icône de 32 bits peut s'en passer.
    const qint64 pasPixels = (qint64(image.Taille.width()) * image.Bits + 31) / 32 * 4;
    const qint64 pas = (qint64(image.Taille.width()) + 31) / 32 * 4;
    const qint64 debutMasque = tailleEntete + entre + pasPixels * image.Taille.height();
    const qint64 octetsMasque = pas * image.Taille.height();
    if (debutMasque + octetsMasque > image.Longueur)
        return image.Bits == 32 || Refuse(TRefus::Tronque) ? pixels : QImage();
    if (!fichier.seek(image.Debut + debutMasque))
        return {};
    const QByteArray masque = fichier.read(octetsMasque);
    if (masque.size() != octetsMasque)
        return {};
    return AppliqueMasque(std::move(pixels), masque, pas);
}

} // namespace

// Réservé nul, sorte 1 (icône) ou 2 (curseur), au moins une image ; le reste se juge au
// répertoire (ExamineIco).
bool EstIco(QByteArrayView tete)
{
    return tete.size() >= Entete + Entree && tete[0] == 0 && tete[1] == 0 &&
           (tete[2] == 1 || tete[2] == 2) && tete[3] == 0 && (tete[4] != 0 || tete[5] != 0);
}

// Quatre octets nuls ou presque ne suffisent pas : la première image du répertoire doit
// commencer après lui, comme un PNG ou un bitmap.
bool ExamineIco(const Exif::TZone &fichier)
{
    uchar debut[Entete + Entree];
    TImageIco image;
    return fichier.Lit(0, debut, sizeof debut) &&
           Image(fichier, debut + Entete, Mot16(debut + 4), image);
}

QImage LitIco(QIODevice &original, const TDemande &demande)
{
    TSource fichier(original, &demande.Echeance);
    QList<TImageIco> images;
    {
        const Exif::TAppareil appareil(fichier);
        if (!Repertoire(Exif::TZone(appareil), images))
            return {};
    }
    const TImageIco image = LaPlusGrande(images);
    if (!TailleAdmise(image.Taille))
        return {};
    demande.Echeance.Accorde(image.Taille);
    if (!image.Png)
        return LitDib(fichier, image, demande.Echeance);
    TSource png(fichier, &demande.Echeance, {TPlage(image.Debut, image.Longueur)});
    return LitPng(png, demande);
}

} // namespace Photos
