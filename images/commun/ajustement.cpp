#include "ajustement.h"

#include "platform/parallele.h"

#include <QColorSpace>
#include <QtGlobal>
#include <cstring>
#include <vector>

namespace Ajustement {
namespace {

bool APalette(const QImage &image)
{
    return image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
           image.format() == QImage::Format_MonoLSB;
}

// La palette en 256 couleurs prémultipliées : un index hors de la table est du noir opaque.
std::vector<QRgb> Palette(const QImage &image)
{
    std::vector<QRgb> palette(256, qRgb(0, 0, 0));
    const QList<QRgb> table = image.colorTable();
    for (qsizetype i = 0; i < qMin<qsizetype>(table.size(), 256); ++i)
        palette[size_t(i)] = qPremultiply(table[i]);
    return palette;
}

int Index(const uchar *ligne, int x, QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
        return (ligne[x >> 3] >> (7 - (x & 7))) & 1;
    case QImage::Format_MonoLSB:
        return (ligne[x >> 3] >> (x & 7)) & 1;
    default:
        return ligne[x];
    }
}

} // namespace

TPart Part(qint64 n, qint64 reduit, qint64 source)
{
    const qint64 debut = n * reduit, fin = debut + reduit;
    const int rang = int(debut / source);
    const qint64 bord = (rang + 1) * source;
    return fin <= bord ? TPart{rang, reduit, 0} : TPart{rang, bord - debut, fin - bord};
}

namespace {

void AjouteLigne(std::vector<qint64> &somme, const std::vector<qint32> &ligne, qint64 poids,
                 int rang)
{
    const size_t n = ligne.size();
    for (size_t i = 0; i < n; ++i)
        somme[size_t(rang) * n + i] += poids * ligne[i];
}

} // namespace

// Chaque pixel réduit est la moyenne exacte des surfaces qu'il couvre : les couleurs de la
// palette y sont mêlées (Qt, lui, réduit une image à palette en en gardant un pixel sur tant,
// ce qui rend une photo granuleuse et une page de texte noire et blanche, hachée). Aucune copie
// de l'image entière en 32 bits : deux lignes de sommes, puis l'image réduite. Le transparent
// de la toile ne pèse rien : seules les lignes de l'image s'additionnent.
QImage ReduitSurToile(const QImage &image, QSize toile, QPoint place, QSize taille)
{
    const int l = toile.width(), h = toile.height(), rl = taille.width(), rh = taille.height();
    const bool couvre = place.isNull() && image.size() == toile;
    const bool alpha = !couvre || image.hasAlphaChannel();
    QImage resultat(taille, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (resultat.isNull())
        return {};
    if (!couvre)
        resultat.fill(Qt::transparent);
    if (image.isNull())
        return resultat;
    const std::vector<QRgb> palette = Palette(image);
    // Par colonne réduite, 4 canaux ; la ligne source (au plus 255 fois la largeur de la
    // toile : 32 bits suffisent), puis les deux lignes réduites qu'elle touche.
    std::vector<qint32> ligne(size_t(rl) * 4);
    std::vector<qint64> sommes(size_t(rl) * 4 * 2);
    const qint64 total = qint64(l) * h;
    int rangHaut = Part(place.y(), rh, h).Rang;
    const auto ecrit = [&](int y, const qint64 *s) {
        auto *sortie = reinterpret_cast<QRgb *>(resultat.scanLine(y));
        for (int x = 0; x < rl; ++x, s += 4)
            sortie[x] = qRgba(int((s[0] + total / 2) / total), int((s[1] + total / 2) / total),
                              int((s[2] + total / 2) / total),
                              alpha ? int((s[3] + total / 2) / total) : 255);
    };
    // La part de chaque colonne, une fois pour toutes les lignes (au plus la largeur réduite).
    struct TColonne
    {
        int Rang;
        qint32 Premiere, Seconde;
    };
    std::vector<TColonne> colonnes(size_t(image.width()));
    for (int x = 0; x < image.width(); ++x) {
        const TPart p = Part(place.x() + x, rl, l);
        colonnes[size_t(x)] = {p.Rang, qint32(p.Premiere), qint32(p.Seconde)};
    }
    const QImage::Format format = image.format();
    for (int y = 0; y < image.height(); ++y) {
        std::fill(ligne.begin(), ligne.end(), 0);
        const uchar *source = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = palette[size_t(
                format == QImage::Format_Indexed8 ? source[x] : Index(source, x, format))];
            const TColonne &p = colonnes[size_t(x)];
            qint32 *s = &ligne[size_t(p.Rang) * 4];
            s[0] += p.Premiere * qRed(c), s[1] += p.Premiere * qGreen(c);
            s[2] += p.Premiere * qBlue(c), s[3] += p.Premiere * qAlpha(c);
            if (p.Seconde > 0) {
                s[4] += p.Seconde * qRed(c), s[5] += p.Seconde * qGreen(c);
                s[6] += p.Seconde * qBlue(c), s[7] += p.Seconde * qAlpha(c);
            }
        }
        const TPart p = Part(place.y() + y, rh, h);
        if (p.Rang > rangHaut) {
            // La ligne réduite du haut est complète : écrite, puis la suivante prend sa place.
            ecrit(rangHaut, sommes.data());
            std::copy(sommes.begin() + rl * 4, sommes.end(), sommes.begin());
            std::fill(sommes.begin() + rl * 4, sommes.end(), 0);
            rangHaut = p.Rang;
        }
        AjouteLigne(sommes, ligne, p.Premiere, 0);
        if (p.Seconde > 0)
            AjouteLigne(sommes, ligne, p.Seconde, 1);
    }
    ecrit(rangHaut, sommes.data());
    // Une image qui finit au milieu d'une ligne réduite y a aussi sa part.
    if (const TPart fin = Part(place.y() + image.height() - 1, rh, h); fin.Seconde > 0)
        ecrit(rangHaut + 1, sommes.data() + qsizetype(rl) * 4);
    resultat.setColorSpace(image.colorSpace());
    return resultat;
}

TReductionEnMorceaux::TReductionEnMorceaux(QSize toile, QSize taille) : toile(toile), taille(taille)
{
    if (taille.isEmpty() || taille.width() > toile.width() || taille.height() > toile.height())
        return;
    try {
        sommes.assign(size_t(taille.width()) * size_t(taille.height()) * 3, 0);
    } catch (const std::bad_alloc &) {
        sommes.clear();
    }
}

// Les sommes du morceau, faites à part sur les seuls pixels de sortie qu'il touche, puis
// ajoutées d'un coup aux autres.
void TReductionEnMorceaux::Ajoute(const uchar *rvb, qsizetype pas, QRect morceau)
{
    const QRect dedans = morceau & QRect(QPoint(), toile);
    if (!Valide() || dedans.isEmpty())
        return;
    const int l = toile.width(), h = toile.height(), rl = taille.width(), rh = taille.height();
    const int x0 = Part(dedans.left(), rl, l).Rang, y0 = Part(dedans.top(), rh, h).Rang;
    const int x1 = qMin(rl - 1, Part(dedans.right(), rl, l).Rang + 1);
    const int y1 = qMin(rh - 1, Part(dedans.bottom(), rh, h).Rang + 1);
    const int largeur = x1 - x0 + 1;
    std::vector<qint64> part(size_t(largeur) * size_t(y1 - y0 + 1) * 3, 0);
    std::vector<qint64> ligne(size_t(largeur) * 3);
    std::vector<TPart> colonnes(size_t(dedans.width()));
    for (int x = 0; x < dedans.width(); ++x)
        colonnes[size_t(x)] = Part(dedans.left() + x, rl, l);
    for (int y = dedans.top(); y <= dedans.bottom(); ++y) {
        std::fill(ligne.begin(), ligne.end(), 0);
        const uchar *p = rvb + (y - morceau.top()) * pas + (dedans.left() - morceau.left()) * 3;
        for (const TPart &c : colonnes) {
            qint64 *s = &ligne[size_t(c.Rang - x0) * 3];
            for (int k = 0; k < 3; ++k) {
                s[k] += c.Premiere * p[k];
                if (c.Seconde > 0)
                    s[3 + k] += c.Seconde * p[k];
            }
            p += 3;
        }
        const TPart r = Part(y, rh, h);
        for (const auto &[rang, poids] :
             {std::pair{r.Rang, r.Premiere}, std::pair{r.Rang + 1, r.Seconde}}) {
            if (poids == 0)
                continue;
            qint64 *s = &part[size_t(rang - y0) * ligne.size()];
            for (size_t i = 0; i < ligne.size(); ++i)
                s[i] += poids * ligne[i];
        }
    }
    const std::lock_guard<std::mutex> verrou(garde);
    for (int y = y0; y <= y1; ++y) {
        const qint64 *s = &part[size_t(y - y0) * ligne.size()];
        qint64 *d = &sommes[(size_t(y) * size_t(rl) + size_t(x0)) * 3];
        for (size_t i = 0; i < ligne.size(); ++i)
            d[i] += s[i];
    }
}

QImage TReductionEnMorceaux::Image() const
{
    QImage image(taille, QImage::Format_RGB32);
    if (!Valide() || image.isNull())
        return {};
    const qint64 total = qint64(toile.width()) * toile.height();
    const qint64 *s = sommes.data();
    for (int y = 0; y < taille.height(); ++y) {
        auto *ligne = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < taille.width(); ++x, s += 3)
            ligne[x] = qRgb(int((s[0] + total / 2) / total), int((s[1] + total / 2) / total),
                            int((s[2] + total / 2) / total));
    }
    return image;
}

TReductionEnBandes::TReductionEnBandes(QSize source, QSize taille, TPixels pixels)
    : source(source), taille(taille), pixels(pixels),
      octets(size_t(source.width()) * (pixels == TPixels::Rvb8    ? 3
                                       : pixels == TPixels::Rvba8 ? 4
                                       : pixels == TPixels::Rvb16 ? 6
                                                                  : 8))
{
    if (taille.isEmpty() || taille.width() > source.width() || taille.height() > source.height())
        return;
    const bool seize = pixels == TPixels::Rvb16 || pixels == TPixels::Rvba16;
    const bool alpha = pixels == TPixels::Rvba8 || pixels == TPixels::Rvba16;
    image =
        QImage(taille, seize   ? alpha ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBX64
                       : alpha ? QImage::Format_ARGB32_Premultiplied
                               : QImage::Format_RGB32);
    if (image.isNull())
        return;
    sortie = image.bits();
    pasSortie = image.bytesPerLine();
    // Une soixantaine de lignes de la source par bande : assez pour valoir un fil, assez peu
    // pour qu'elles restent dans le cache de celui qui les réduit.
    lignesParBande = int(
        qBound(qint64(1), qint64(64) * taille.height() / source.height(), qint64(taille.height())));
    bandes = (taille.height() + lignesParBande - 1) / lignesParBande;
    colonnes.resize(size_t(source.width()) * 3);
    for (int x = 0; x < source.width(); ++x) {
        const TPart p = Part(x, taille.width(), source.width());
        colonnes[size_t(x) * 3] = p.Rang;
        colonnes[size_t(x) * 3 + 1] = qint32(p.Premiere);
        colonnes[size_t(x) * 3 + 2] = qint32(p.Seconde);
    }
    Prepare(0);
}

TReductionEnBandes::~TReductionEnBandes()
{
    confiee.reset();
}

void TReductionEnBandes::Prepare(int b)
{
    tampons[b % 2].resize(size_t(Derniere(b) - Premiere(b) + 1) * octets);
}

// Confier une bande attend d'abord la précédente : son tampon sera celui de la bande d'après.
void TReductionEnBandes::Ecrite()
{
    if (y == Derniere(bande)) {
        confiee.reset();
        const uchar *lignes = tampons[bande % 2].data();
        confiee = std::make_unique<Plateforme::TTravailConfie>(
            1, 1, [this, b = bande, lignes](int) { Reduit(b, lignes, qsizetype(octets)); });
        if (++bande < bandes) {
            Prepare(bande);
            if (Premiere(bande) == y)
                std::memcpy(tampons[bande % 2].data(),
                            lignes + size_t(y - Premiere(bande - 1)) * octets, octets);
        }
    }
    ++y;
}

QImage TReductionEnBandes::Image()
{
    confiee.reset();
    return Valide() && y == source.height() ? image : QImage();
}

// La ligne n de la source couvre [n·rh, (n + 1)·rh[, la ligne réduite o [o·h, (o + 1)·h[.
int TReductionEnBandes::Premiere(int bande) const
{
    const qint64 o = qint64(bande) * lignesParBande;
    return int(o * source.height() / taille.height());
}

int TReductionEnBandes::Derniere(int bande) const
{
    const qint64 o = qMin<qint64>(taille.height(), qint64(bande + 1) * lignesParBande);
    return int(qMin<qint64>(source.height() - 1,
                            (o * source.height() + taille.height() - 1) / taille.height() - 1));
}

// De tout fil : rien n'en sort, pas même un manque de mémoire.
void TReductionEnBandes::Reduit(int bande, const uchar *lignes, qsizetype pas)
{
    try {
        switch (pixels) {
        case TPixels::Rvb8:
            return ReduitBande<3, 1>(bande, lignes, pas);
        case TPixels::Rvba8:
            return ReduitBande<4, 1>(bande, lignes, pas);
        case TPixels::Rvb16:
            return ReduitBande<3, 2>(bande, lignes, pas);
        case TPixels::Rvba16:
            return ReduitBande<4, 2>(bande, lignes, pas);
        }
    } catch (const std::bad_alloc &) {
        manque = true;
    }
}

// Chaque ligne de la source réduite en largeur (sommes de 32 bits : au plus 65 535 fois la
// largeur de la source), puis ajoutée aux lignes réduites qu'elle touche dans la bande ; les
// couleurs d'un pixel transparent prémultipliées d'abord, comme les mêle la réduction de Qt.
template <int Canaux, int Octets>
void TReductionEnBandes::ReduitBande(int bande, const uchar *lignes, qsizetype pas)
{
    constexpr quint32 Plein = Octets == 1 ? 255 : 65535;
    const int l = source.width(), h = source.height(), rl = taille.width(), rh = taille.height();
    const int o0 = bande * lignesParBande, o1 = qMin(rh, o0 + lignesParBande);
    const size_t largeur = size_t(rl) * Canaux;
    std::vector<quint32> ligne(largeur);
    std::vector<quint64> sommes(largeur * size_t(o1 - o0), 0);
    const int premiere = Premiere(bande), derniere = Derniere(bande);
    for (int y = premiere; y <= derniere; ++y) {
        std::fill(ligne.begin(), ligne.end(), 0);
        const uchar *p = lignes + qsizetype(y - premiere) * pas;
        const qint32 *c = colonnes.data();
        for (int x = 0; x < l; ++x, p += Canaux * Octets, c += 3) {
            quint32 v[Canaux];
            for (int k = 0; k < Canaux; ++k)
                v[k] = Octets == 1 ? p[k] : quint32(p[2 * k] << 8 | p[2 * k + 1]);
            if constexpr (Canaux == 4)
                for (int k = 0; k < 3; ++k)
                    v[k] = Octets == 1 ? v[k] * v[3] : (v[k] * v[3] + Plein / 2) / Plein;
            quint32 *s = &ligne[size_t(c[0]) * Canaux];
            for (int k = 0; k < Canaux; ++k)
                s[k] += quint32(c[1]) * v[k];
            if (c[2] > 0)
                for (int k = 0; k < Canaux; ++k)
                    s[Canaux + k] += quint32(c[2]) * v[k];
        }
        const TPart r = Part(y, rh, h);
        for (const auto &[rang, poids] :
             {std::pair{r.Rang, r.Premiere}, std::pair{r.Rang + 1, r.Seconde}}) {
            if (poids == 0 || rang < o0 || rang >= o1)
                continue;
            quint64 *s = &sommes[size_t(rang - o0) * largeur];
            for (size_t i = 0; i < largeur; ++i)
                s[i] += quint64(poids) * ligne[i];
        }
    }
    const quint64 total = quint64(l) * quint64(h);
    const auto moyenne = [total](quint64 somme) { return (somme + total / 2) / total; };
    // En 8 bits, les couleurs prémultipliées sans arrondi : 255 fois trop grandes.
    const quint64 totalCouleurs = total * (Canaux == 4 && Octets == 1 ? 255 : 1);
    const auto couleur = [totalCouleurs](quint64 somme) {
        return (somme + totalCouleurs / 2) / totalCouleurs;
    };
    for (int o = o0; o < o1; ++o) {
        const quint64 *s = &sommes[size_t(o - o0) * largeur];
        uchar *d = sortie + qsizetype(o) * pasSortie;
        for (int x = 0; x < rl; ++x, s += Canaux) {
            const quint64 a = Canaux == 4 ? moyenne(s[3]) : Plein;
            if constexpr (Octets == 1)
                reinterpret_cast<QRgb *>(d)[x] =
                    qRgba(int(couleur(s[0])), int(couleur(s[1])), int(couleur(s[2])), int(a));
            else
                reinterpret_cast<QRgba64 *>(d)[x] =
                    QRgba64::fromRgba64(quint16(couleur(s[0])), quint16(couleur(s[1])),
                                        quint16(couleur(s[2])), quint16(a));
        }
    }
}

QSize TailleAjustee(QSize image, QSize cadre)
{
    if (image.width() <= cadre.width() && image.height() <= cadre.height())
        return image;
    if (cadre.width() < 1 || cadre.height() < 1)
        return image;
    const qint64 l = image.width(), h = image.height();
    const qint64 cl = cadre.width(), ch = cadre.height();
    // Arrondi au plus près : le côté qui bute sur le cadre ne le dépasse jamais.
    if (l * ch <= h * cl)
        return QSize(static_cast<int>(qMax<qint64>(1, (2 * l * ch + h) / (2 * h))),
                     static_cast<int>(ch));
    return QSize(static_cast<int>(cl),
                 static_cast<int>(qMax<qint64>(1, (2 * h * cl + l) / (2 * l))));
}

QImage Ajuste(QImage image, QSize cadre)
{
    const QSize taille = TailleAjustee(image.size(), cadre);
    return Reduit(std::move(image), taille);
}

QImage Reduit(QImage image, QSize taille)
{
    if (taille == image.size())
        return image;
    const bool reduction = taille.width() <= image.width() && taille.height() <= image.height();
    if (APalette(image) && reduction && !taille.isEmpty())
        return ReduitSurToile(image, image.size(), QPoint(), taille);
    // La réduction lisse de Qt ferait une copie prémultipliée d'une image transparente :
    // elle l'est ici sur place. En 32 bits : celle de Qt 6.4 fausse l'alpha d'une image
    // prémultipliée de 16 bits par canal (il en sort presque transparent).
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    else if (APalette(image))
        image.convertTo(QImage::Format_RGB32);
    // En réduction, la transformation lisse de Qt fait la moyenne des pixels couverts.
    return image.scaled(taille, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace Ajustement
