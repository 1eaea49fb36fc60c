#include "copies.h"

#include "platform/parallele.h"

#include <algorithm>
#include <cstring>

namespace {

// La part de l'image que la photo peut couvrir.
QRect Domaine(const QImage &photo, const QImage &image)
{
    return QRect(QPoint(0, 0), photo.size().boundedTo(image.size()));
}

// TRect leaves out its right and bottom edges, whereas QRect built from two corners includes them,
// hence the minus one: {0, 0, 4, 3} becomes 4 by 3 pixels.
QRect Zone(const TRect &r)
{
    return QRect(QPoint(r.Gauche, r.Haut), QPoint(r.Droite - 1, r.Bas - 1));
}

// Rouge et bleu d'un côté, vert et opacité de l'autre, chacun sur 16 bits : les deux sommes
// tiennent dans leur moitié de mot sans déborder sur l'autre. Pour la fin d'une ligne.
quint32 MelangeMots(quint32 a, quint32 b, quint32 part)
{
    // part goes from 0 (all a) to 256 (all b); beyond that, reste would wrap around. With a
    // channel at 100 in a and 200 in b, part 64 gives (100 × 192 + 200 × 64) >> 8 = 125.
    const quint32 reste = 256 - part;
    const quint32 rb = ((a & 0x00FF00FF) * reste + (b & 0x00FF00FF) * part) >> 8;
    const quint32 vo = ((a >> 8 & 0x00FF00FF) * reste + (b >> 8 & 0x00FF00FF) * part) >> 8;
    // The masks drop the fraction bits that the shift moved down from the upper channel into the
    // gap above the lower one.
    return (rb & 0x00FF00FF) | (vo & 0x00FF00FF) << 8;
}

// Quatre pixels à la fois, chaque canal sur 16 bits (a × (256 − part) + b × part y tient) :
// le compilateur en fait des instructions vectorielles, sans dépendre du processeur.
using TOctets = quint8 __attribute__((vector_size(16)));
using TCanaux = quint16 __attribute__((vector_size(32)));

void MelangeLigne(const quint32 *a, const quint32 *b, quint32 *c, int n, quint32 part)
{
    constexpr int Large = sizeof(TOctets) / sizeof(quint32);
    const auto p = static_cast<quint16>(part), reste = static_cast<quint16>(256 - part);
    int x = 0;
    // Whole groups of four only; for n = 10, two groups are blended here and pixels 8 and 9 go to
    // the loop below.
    for (; x + Large <= n; x += Large) {
        TOctets va, vb;
        // memcpy because a row position need not be aligned on 16 bytes, as a direct vector load
        // would require.
        std::memcpy(&va, a + x, sizeof va);
        std::memcpy(&vb, b + x, sizeof vb);
        const TCanaux m = (__builtin_convertvector(va, TCanaux) * reste +
                           __builtin_convertvector(vb, TCanaux) * p) >>
                          8;
        // No channel exceeds 255 after the shift, so narrowing to 8 bits loses nothing.
        const TOctets vc = __builtin_convertvector(m, TOctets);
        std::memcpy(c + x, &vc, sizeof vc);
    }
    for (; x < n; ++x)
        c[x] = MelangeMots(a[x], b[x], part);
}

// Le moins de pixels d'une bande : en deçà, réveiller un fil coûte plus qu'il ne gagne.
constexpr qint64 MelangeParBande = 128 * 1024;

} // namespace

void Melange(const QImage &avant, const QImage &photo, QImage &image, int part, int fils)
{
    const QRect z = Domaine(photo, image).intersected(avant.rect());
    if (z.isEmpty())
        return;
    const auto p = static_cast<quint32>(qBound(0, part, 256));
    const uchar *a = avant.constBits(), *b = photo.constBits();
    uchar *c = image.bits();
    const qsizetype pa = avant.bytesPerLine(), pb = photo.bytesPerLine(), pc = image.bytesPerLine();
    // Par bandes de lignes : un seul fil lit et écrit moins vite que la mémoire ne le permet.
    // Assez de bandes pour qu'un fil en retard n'en retienne qu'une petite, aucune trop
    // petite pour valoir un fil.
    const int n =
        fils > 0 ? qMin(fils, Plateforme::FilsEnParallele()) : Plateforme::FilsEnParallele();
    const qint64 pixels = qint64(z.width()) * z.height();
    const int bandes = n == 1 ? 1 : int(qBound(qint64(1), pixels / MelangeParBande, qint64(4) * n));
    const int hauteur = z.height();
    Plateforme::EnParallele(bandes, n, [&](int bande) {
        const int de = int(qint64(hauteur) * bande / bandes);
        const int jusqua = int(qint64(hauteur) * (bande + 1) / bandes);
        for (int y = de; y < jusqua; ++y)
            MelangeLigne(reinterpret_cast<const quint32 *>(a + y * pa),
                         reinterpret_cast<const quint32 *>(b + y * pb),
                         reinterpret_cast<quint32 *>(c + y * pc), z.width(), p);
    });
}

void TCopies::Verifie(const QImage &photo, const QImage &image)
{
    // Equal keys mean that nobody has written to either image since Retient, so the records and
    // the sizes of their tables still hold. Otherwise everything is forgotten, including zones
    // recorded but not yet written: Vide must come before any other drawing into the image.
    if (image.cacheKey() == cleImage && photo.cacheKey() == clePhoto)
        return;
    lignesFaites.assign(static_cast<size_t>(image.height()), false);
    colonnesFaites.assign(static_cast<size_t>(image.width()), false);
    colonnes.clear();
    rectangles.clear();
    boite = boiteCopiee = QRect();
}

void TCopies::Retient(const QImage &photo, const QImage &image)
{
    // Must follow the last write, since each call to bits() gives the image a new key; taken
    // earlier, it would make the next Verifie discard the records.
    clePhoto = photo.cacheKey();
    cleImage = image.cacheKey();
}

// Ligne à ligne, les deux débuts de ligne et les deux pas pris une fois.
QRect TCopies::Copie(const QImage &photo, QImage &image, const QRect &zone)
{
    // Clipping comes before bits(), so the pointers below stay inside both images and an empty
    // zone leaves the image untouched.
    const QRect z = zone.intersected(Domaine(photo, image));
    if (z.isEmpty())
        return {};
    const qsizetype pasSource = photo.bytesPerLine(), pasCible = image.bytesPerLine();
    const uchar *source = photo.constBits() + z.top() * pasSource + z.left() * 4;
    uchar *cible = image.bits() + z.top() * pasCible + z.left() * 4;
    const auto octets = static_cast<size_t>(z.width()) * 4;
    for (int y = 0; y < z.height(); ++y, source += pasSource, cible += pasCible)
        std::memcpy(cible, source, octets);
    return z;
}

QRect TCopies::Rectangle(const QImage &photo, QImage &image, const TRect &r)
{
    Verifie(photo, image);
    const QRect z = Zone(r).intersected(Domaine(photo, image));
    // Stored already clipped, which lets VideRectangles copy without checking bounds again.
    if (!z.isEmpty())
        rectangles.push_back(z);
    Retient(photo, image);
    return z;
}

QRect TCopies::Ligne(const QImage &photo, QImage &image, int y)
{
    Verifie(photo, image);
    QRect z;
    if (y >= 0 && y < image.height() && !lignesFaites[static_cast<size_t>(y)]) {
        z = Copie(photo, image, QRect(0, y, image.width(), 1));
        // Marked even where the photo is too short or too narrow to fill the line: all it can give
        // is there, and the deferred copies may skip this row.
        lignesFaites[static_cast<size_t>(y)] = true;
    }
    Retient(photo, image);
    return z;
}

QRect TCopies::Colonne(const QImage &photo, QImage &image, int x)
{
    Verifie(photo, image);
    const QRect z = QRect(x, 0, 1, image.height()).intersected(Domaine(photo, image));
    // A non-empty z proves that x is a valid index. The mark outlives Vide, so a column is copied
    // once per pair of images, though its zone is returned every time.
    if (!z.isEmpty() && !colonnesFaites[static_cast<size_t>(x)]) {
        colonnesFaites[static_cast<size_t>(x)] = true;
        colonnes.push_back(x);
    }
    Retient(photo, image);
    return z;
}

QRect TCopies::Boite(const QImage &photo, QImage &image, const TRect &r)
{
    Verifie(photo, image);
    // Replaces a box still waiting; only the latest one is written by Vide.
    boite = Zone(r).intersected(Domaine(photo, image));
    Retient(photo, image);
    return boite;
}

void TCopies::Vide(const QImage &photo, QImage &image)
{
    Verifie(photo, image);
    VideColonnes(photo, image);
    VideRectangles(photo, image);
    VideBoite(photo, image);
    Retient(photo, image);
}

void TCopies::VideColonnes(const QImage &photo, QImage &image)
{
    if (colonnes.empty())
        return;
    // Dans l'ordre des adresses, chaque ligne lue d'un trait.
    std::sort(colonnes.begin(), colonnes.end());
    const int hauteur = Domaine(photo, image).height();
    const qsizetype pasSource = photo.bytesPerLine(), pasCible = image.bytesPerLine();
    const uchar *source = photo.constBits();
    uchar *cible = image.bits();
    for (int y = 0; y < hauteur; ++y, source += pasSource, cible += pasCible) {
        if (lignesFaites[static_cast<size_t>(y)])
            continue; // la ligne entière est déjà là
        const auto *s = reinterpret_cast<const quint32 *>(source);
        auto *c = reinterpret_cast<quint32 *>(cible);
        for (const int x : colonnes)
            c[x] = s[x];
    }
    colonnes.clear();
}

// Ligne à ligne, les morceaux des rectangles qui la couvrent, réunis : chaque pixel une fois.
void TCopies::VideRectangles(const QImage &photo, QImage &image)
{
    if (rectangles.empty())
        return;
    int haut = rectangles.front().top(), bas = rectangles.front().bottom();
    for (const QRect &r : rectangles) {
        haut = qMin(haut, r.top());
        bas = qMax(bas, r.bottom());
    }
    const qsizetype pasSource = photo.bytesPerLine(), pasCible = image.bytesPerLine();
    const uchar *source = photo.constBits() + haut * pasSource;
    uchar *cible = image.bits() + haut * pasCible;
    for (int y = haut; y <= bas; ++y, source += pasSource, cible += pasCible) {
        if (lignesFaites[static_cast<size_t>(y)])
            continue;
        morceaux.clear();
        // right() is inclusive, so one is added to get half-open pieces, whose ends compare
        // directly with the next start.
        for (const QRect &r : rectangles)
            if (r.top() <= y && y <= r.bottom())
                morceaux.emplace_back(r.left(), r.right() + 1);
        std::sort(morceaux.begin(), morceaux.end());
        for (size_t i = 0; i < morceaux.size();) {
            const int de = morceaux[i].first;
            int jusqua = morceaux[i].second;
            // Sorted by start, pieces that overlap or touch merge: [2, 6), [4, 9) and [12, 15)
            // make two copies, 2 to 9 and 12 to 15.
            while (++i < morceaux.size() && morceaux[i].first <= jusqua)
                jusqua = qMax(jusqua, morceaux[i].second);
            std::memcpy(cible + de * 4, source + de * 4, static_cast<size_t>(jusqua - de) * 4);
        }
    }
    rectangles.clear();
}

void TCopies::VideBoite(const QImage &photo, QImage &image)
{
    if (boite == boiteCopiee)
        return;
    // The four bands amount to b minus d only if the new box contains the copied one, as with a
    // box that grows. For d from 10 to 19 and b from 8 to 21 on both axes, they hold 28 + 28 + 20
    // + 20 = 96 pixels, that is 196 − 100. On a side that has not moved, the band is empty and
    // Copie ignores it.
    const QRect &b = boite, &d = boiteCopiee;
    if (d.isEmpty()) {
        Copie(photo, image, b);
    } else {
        // Au-dessus, au-dessous, puis à gauche et à droite de ce qui est déjà là.
        Copie(photo, image, QRect(QPoint(b.left(), b.top()), QPoint(b.right(), d.top() - 1)));
        Copie(photo, image, QRect(QPoint(b.left(), d.bottom() + 1), b.bottomRight()));
        Copie(photo, image, QRect(QPoint(b.left(), d.top()), QPoint(d.left() - 1, d.bottom())));
        Copie(photo, image, QRect(QPoint(d.right() + 1, d.top()), QPoint(b.right(), d.bottom())));
    }
    boiteCopiee = boite;
}
