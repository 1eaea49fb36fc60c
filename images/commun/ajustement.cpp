#include "ajustement.h"

#include <QColorSpace>
#include <QtGlobal>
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
    // elle l'est ici sur place.
    if (image.hasAlphaChannel())
        image.convertTo(image.depth() > 32 ? QImage::Format_RGBA64_Premultiplied
                                           : QImage::Format_ARGB32_Premultiplied);
    else if (APalette(image))
        image.convertTo(QImage::Format_RGB32);
    // En réduction, la transformation lisse de Qt fait la moyenne des pixels couverts.
    return image.scaled(taille, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace Ajustement
