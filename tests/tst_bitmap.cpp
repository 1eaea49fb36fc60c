// Le décodeur de bitmaps face aux fichiers d'ImageMagick, et face à des mutants des fixtures.
#include "bitmap/decodeur.h"
#include "bitmap/vingt4.h"
#include "images/lecture.h"
#include "outils/images.h"
#include "outils/reglage.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <random>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Une image à nous : deux dégradés et un motif, pour que chaque pixel compte.
QImage Source(int largeur, int hauteur, bool alpha)
{
    // Red follows x and green follows y: at width 37, red runs from 0 to 36 × 255 / 36 = 255.
    // qMax(1, …) prevents a division by zero for a single column or row. With alpha, values run
    // from 64 to 255, so no pixel is fully transparent.
    QImage image(largeur, hauteur, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x)
            image.setPixel(x, y,
                           qRgba(x * 255 / qMax(1, largeur - 1), y * 255 / qMax(1, hauteur - 1),
                                 ((x * 7) ^ (y * 13)) & 0xFF, alpha ? 64 + (x + y) % 192 : 255));
    return image;
}

// L'image telle qu'ImageMagick la décode lui-même, en RVB de 8 bits.
QImage DecodeParImageMagick(const QString &fichier, QSize taille)
{
    // "rgb:-" sends bare samples to standard output with no header, which is why the caller must
    // supply the size. A null image reports failure.
    QProcess convert;
    convert.start(QStringLiteral("convert"), {fichier, QStringLiteral("-depth"),
                                              QStringLiteral("8"), QStringLiteral("rgb:-")});
    if (!convert.waitForFinished(30000) || convert.exitCode() != 0)
        return {};
    const QByteArray rvb = convert.readAllStandardOutput();
    // For 37 × 29 exactly 3219 bytes are expected; a shorter output would be read past its end
    // below. Widening before the product avoids an int overflow.
    if (rvb.size() != qsizetype(taille.width()) * taille.height() * 3)
        return {};
    QImage image(taille, QImage::Format_RGB32);
    // Rows follow each other without padding, so one pointer moving three bytes per pixel covers
    // the whole image.
    const auto *p = reinterpret_cast<const uchar *>(rvb.constData());
    for (int y = 0; y < taille.height(); ++y)
        for (int x = 0; x < taille.width(); ++x, p += 3)
            image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    return image;
}

// The prefix in "BMP3:path" selects the variant to write, whatever the file extension; the options
// sit between input and output so that they apply to the image already read.
bool Ecrit(const QString &source, const QStringList &options, const QString &format,
           const QString &bitmap)
{
    // Rows share the same file names. Removing the old output prevents a silent write failure from
    // leaving the previous row's bitmap to be compared.
    QFile::remove(bitmap);
    QProcess convert;
    convert.start(QStringLiteral("convert"),
                  QStringList{source} + options + QStringList{format + QLatin1Char(':') + bitmap});
    return convert.waitForFinished(30000) && convert.exitCode() == 0;
}

// Le premier pixel dont un canal s'écarte de plus que la tolérance.
QByteArray Ecart(const QImage &obtenue, const QImage &attendue, int tolerance)
{
    // Sizes come first because the loops read both images at the same coordinates.
    if (obtenue.size() != attendue.size())
        return "tailles différentes";
    for (int y = 0; y < obtenue.height(); ++y)
        for (int x = 0; x < obtenue.width(); ++x) {
            // The tolerance covers red, green and blue; the alpha obtained must be exactly 255 in
            // each case. An empty result means the images match.
            const QRgb a = obtenue.pixel(x, y), b = attendue.pixel(x, y);
            if (qAbs(qRed(a) - qRed(b)) > tolerance || qAbs(qGreen(a) - qGreen(b)) > tolerance ||
                qAbs(qBlue(a) - qBlue(b)) > tolerance || qAlpha(a) != 255)
                return DecritEcart(obtenue, attendue, QPoint(x, y));
        }
    return {};
}

// Wraps the bytes in a read-only device, as the decoder reads from a QIODevice. A refused bitmap
// comes back as a null image.
QImage DecodeOctets(const QByteArray &octets, bool alpha = false)
{
    QBuffer tampon;
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    return Bitmap::Decode(tampon, alpha);
}

// Les champs des en-têtes qu'un mutant pousse aux extrêmes : position et largeur.
struct Champ
{
    // Offset in bytes from the start of the file.
    int position;
    int octets;
};
// Some ranges appear both as one four-byte field and as two halves, such as 18 to 21, so a
// mutation can strike the whole or either half.
constexpr Champ Champs[] = {{2, 4},  {10, 4}, {14, 4}, {18, 4}, {18, 2}, {20, 2},
                            {22, 4}, {22, 2}, {24, 2}, {26, 2}, {28, 2}, {30, 4},
                            {34, 4}, {46, 4}, {54, 4}, {58, 4}, {62, 4}, {66, 4}};
// Values around the 8, 16 and 32-bit limits, signed and unsigned. In a two-byte field only the low
// half is written: 0x10000 becomes 0 there.
constexpr quint32 Extremes[] = {0,          1,          2,          3,         4,
                                255,        0x7FFF,     0x8000,     0xFFFF,    0x10000,
                                0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};

// The seed fixes the whole series, provided the draws happen in the same order: adding or moving
// one call to Tirage changes every mutant that follows.
class Mutateur
{
public:
    explicit Mutateur(quint32 graine) : hasard(graine) {}

    QByteArray Mute(QByteArray octets)
    {
        switch (Tirage(4)) {
        case 0: // quelques octets au hasard
            // The empty test is needed because Tirage(0) would ask for a number between 0 and −1,
            // which the distribution does not allow. Earlier mutations can have cut the bytes down
            // to nothing.
            for (int n = 1 + Tirage(4); n > 0 && !octets.isEmpty(); --n)
                octets[Tirage(octets.size())] = static_cast<char>(Tirage(256));
            break;
        case 1: { // un champ aux extrêmes
            const Champ c = Champs[Tirage(std::size(Champs))];
            const quint32 v = Extremes[Tirage(std::size(Extremes))];
            // Low byte first: 0x7FFF in a two-byte field is written FF 7F. The loop stops at the
            // end of the data, so a truncated file is neither overrun nor extended.
            for (int i = 0; i < c.octets && c.position + i < octets.size(); ++i)
                octets[c.position + i] = static_cast<char>(v >> (8 * i));
            break;
        }
        case 2: // coupé
            // The + 1 makes both extremes possible, an empty file and an untouched one, and keeps
            // the bound valid when the data is already empty.
            octets.truncate(Tirage(octets.size() + 1));
            break;
        default: // rallongé, de zéros ou de bruit
            // Adds 0 to 299 bytes. The kind is drawn once, so a tail is entirely zeros or entirely
            // random.
            for (int n = Tirage(300), bruit = Tirage(2); n > 0; --n)
                octets.append(static_cast<char>(bruit ? Tirage(256) : 0));
        }
        return octets;
    }

    // Uniform from 0 to borne − 1; borne must be at least 1.
    int Tirage(qsizetype borne)
    {
        return static_cast<int>(std::uniform_int_distribution<qsizetype>(0, borne - 1)(hasard));
    }

private:
    std::mt19937 hasard;
};

} // namespace

class TstBitmap : public QObject
{
    Q_OBJECT
private slots:
    void commeImageMagick_data();
    void commeImageMagick();
    void mutants();
    void vingtQuatreBitsSansDeborder();
    void tamponDeLImagePrecedente();
    void tamponsSurPlusieursFils();

private:
    // One folder for all rows: each overwrites the files of the one before, and the folder is
    // removed along with the test object.
    QTemporaryDir dossier;
};

void TstBitmap::commeImageMagick_data()
{
    QTest::addColumn<int>("largeur");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("tolerance");
    // Le même dessin écrit sans compression, quand ImageMagick lit mal son propre RLE.
    QTest::addColumn<QStringList>("reference");
    // Options are written as one string and split on spaces into separate arguments. "-compress
    // None" keeps the palette and grey rows uncompressed, leaving RLE to rows of its own.
    const QString vraies = QStringLiteral("-type TrueColor");
    const QString noirBlanc = QStringLiteral("-monochrome");
    const QString seize = QStringLiteral("-colors 16 -type Palette");
    const QString palette = QStringLiteral("-colors 200 -type Palette -compress None");
    const QString gris = QStringLiteral("-colorspace Gray -type Palette -compress None");
    const QString rle = QStringLiteral("-colors 200 -type Palette -compress RLE");
    // Five pixel layouts for each of three writer variants, fifteen rows in all, compared exactly.
    for (const char *format : {"BMP2", "BMP3", "BMP"}) {
        const QString f = QString::fromLatin1(format);
        QTest::addRow("%s, 24 bits", format)
            << 37 << false << vraies.split(' ') << f << 0 << QStringList();
        QTest::addRow("%s, 1 bit", format)
            << 37 << false << noirBlanc.split(' ') << f << 0 << QStringList();
        QTest::addRow("%s, 4 bits", format)
            << 37 << false << seize.split(' ') << f << 0 << QStringList();
        QTest::addRow("%s, 8 bits", format)
            << 37 << false << palette.split(' ') << f << 0 << QStringList();
        QTest::addRow("%s, 8 bits gris", format)
            << 37 << false << gris.split(' ') << f << 0 << QStringList();
    }
    // Le 24 bits va quatre pixels à la fois : toutes les fins de ligne possibles.
    for (const int largeur : {1, 2, 3, 4, 5, 6, 7, 9, 17, 641})
        QTest::addRow("BMP3, 24 bits, largeur %d", largeur)
            << largeur << false << vraies.split(' ') << QStringLiteral("BMP3") << 0
            << QStringList();
    // Sur une seule colonne, ImageMagick laisse noires des lignes du haut que son écriture
    // couvre pourtant : on compare alors à la même image écrite sans compression.
    for (const int largeur : {1, 3, 37, 640})
        QTest::addRow("BMP3, RLE8, largeur %d", largeur)
            << largeur << false << rle.split(' ') << QStringLiteral("BMP3") << 0
            << (largeur == 1 ? palette.split(' ') : QStringList());
    QTest::newRow("BMP, RLE8, largeur 37")
        << 37 << false << rle.split(' ') << QStringLiteral("BMP") << 0 << QStringList();
    // Widening 5 or 6 bits to 8 depends on the rounding: 3 × 255 / 31 = 24.7 may give 24 or 25.
    // Hence a tolerance of 1 on the two 16-bit rows.
    QTest::newRow("BMP, 16 bits RGB565")
        << 37 << false << QStringList{"-define", "bmp:subtype=RGB565"} << QStringLiteral("BMP") << 1
        << QStringList();
    QTest::newRow("BMP, 16 bits RGB555")
        << 37 << false << QStringList{"-define", "bmp:subtype=RGB555"} << QStringLiteral("BMP") << 1
        << QStringList();
    // The source is partly transparent, yet the three-byte reference holds no alpha and Ecart
    // demands 255: the colours must come out unblended and opaque.
    QTest::newRow("BMP, 32 bits à alpha")
        << 37 << true << QStringList() << QStringLiteral("BMP") << 0 << QStringList();
    QTest::newRow("BMP3, 32 bits sans masque d'alpha")
        << 37 << true << QStringList{"-define", "bmp3:alpha=true"} << QStringLiteral("BMP3") << 0
        << QStringList();
}

// Chaque variante qu'écrit ImageMagick, lue par nous comme par lui.
void TstBitmap::commeImageMagick()
{
    QFETCH(int, largeur);
    QFETCH(bool, alpha);
    QFETCH(QStringList, options);
    QFETCH(QString, format);
    QFETCH(int, tolerance);
    QFETCH(QStringList, reference);
    // Without the tool there is nothing to compare against, so the row is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
        QSKIP("ImageMagick (convert) absent : les variantes qu'il écrit ne sont pas essayées");
    const QString source = dossier.filePath(QStringLiteral("source.png"));
    const QString bitmap = dossier.filePath(QStringLiteral("variante.bmp"));
    const QString temoin = dossier.filePath(QStringLiteral("temoin.bmp"));
    // PNG is lossless, so the converter starts from the exact pixels drawn by Source.
    QVERIFY(Source(largeur, 29, alpha).save(source, "PNG"));
    QVERIFY(Ecrit(source, options, format, bitmap));
    QVERIFY(reference.isEmpty() || Ecrit(source, reference, format, temoin));
    // The expected picture comes from the tested bitmap itself, unless the row names reference
    // options; then the uncompressed witness takes its place. LitImage reads the tested variant in
    // both cases.
    const QImage attendue =
        DecodeParImageMagick(reference.isEmpty() ? bitmap : temoin, QSize(largeur, 29));
    QVERIFY(!attendue.isNull());
    const QByteArray ecart = Ecart(LitImage(QFile::encodeName(bitmap)), attendue, tolerance);
    QVERIFY2(ecart.isEmpty(), ecart.constData());
}

// Des mutants des fixtures : refusés, ou décodés sans faute, chaque pixel opaque donc écrit ;
// avec l'alpha, admis de même, aux mêmes couleurs. PIVORELLE_MUTANTS et PIVORELLE_GRAINE
// règlent la longue course (scripts/fuzz-bitmap.sh).
void TstBitmap::mutants()
{
    QList<QByteArray> fixtures;
    const QDir bmp(QStringLiteral(FIXTURES "/bmp"));
    // Sorting by name keeps the fixture indices stable, without which the same seed would pick
    // different files from one machine to another.
    for (const QString &nom : bmp.entryList(QDir::Files, QDir::Name)) {
        QFile fichier(bmp.filePath(nom));
        if (fichier.open(QIODevice::ReadOnly))
            fixtures.append(fichier.readAll());
    }
    // An empty list would make the draw below invalid.
    QVERIFY(!fixtures.isEmpty());
    const int nombre = Reglage("PIVORELLE_MUTANTS", 4000);
    const quint32 graine = static_cast<quint32>(Reglage("PIVORELLE_GRAINE", 1));
    Mutateur mutateur(graine);
    int admis = 0;
    for (int i = 0; i < nombre; ++i) {
        // One to three mutations are stacked on a fresh copy, so damage does not build up from one
        // mutant to the next.
        QByteArray octets = fixtures[mutateur.Tirage(fixtures.size())];
        for (int n = 1 + mutateur.Tirage(3); n > 0; --n)
            octets = mutateur.Mute(octets);
        const QImage image = DecodeOctets(octets);
        const QImage avecAlpha = DecodeOctets(octets, true);
        // Asking for alpha must not change whether a file is accepted.
        QCOMPARE(avecAlpha.isNull(), image.isNull());
        if (image.isNull())
            continue;
        ++admis;
        QCOMPARE(image.format(), QImage::Format_RGB32);
        // The alpha request may still give RGB32. Both formats hold 32 bits per pixel, which
        // allows the QRgb casts below.
        QVERIFY(avecAlpha.format() == QImage::Format_RGB32 ||
                avecAlpha.format() == QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            const auto *ligne = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            const auto *autre = reinterpret_cast<const QRgb *>(avecAlpha.constScanLine(y));
            // Rebuilding the second pixel with qRgb forces its alpha to 255, so the comparison
            // concerns colours alone.
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(ligne[x]) != 255 ||
                    qRgb(qRed(autre[x]), qGreen(autre[x]), qBlue(autre[x])) != ligne[x])
                    QFAIL(qPrintable(
                        QStringLiteral("mutant %1 (graine %2) : pixel %3, %4 non écrit, ou autre "
                                       "avec l'alpha")
                            .arg(i)
                            .arg(graine)
                            .arg(x)
                            .arg(y)));
        }
    }
    qInfo("%d mutants, %d décodés, %d refusés", nombre, admis, nombre - admis);
}

// Les deux conversions de 24 bits donnent les mêmes pixels, et aucune ne lit au-delà de la
// ligne : elle finit juste avant une page interdite.
void TstBitmap::vingtQuatreBitsSansDeborder()
{
    // The page size is asked of the system because mprotect works on whole pages. Two are mapped
    // and the second is closed, so a read one byte too far stops the program at once.
    const long page = sysconf(_SC_PAGESIZE);
    void *zone =
        mmap(nullptr, size_t(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(zone != MAP_FAILED);
    auto *debut = static_cast<uchar *>(zone);
    QCOMPARE(mprotect(debut + page, size_t(page), PROT_NONE), 0);
    // Neighbouring bytes differ, so swapped channels or a shifted read give wrong colours.
    for (int i = 0; i < page; ++i)
        debut[i] = static_cast<uchar>(i * 37 + 11);
    // Covers the empty line and a range of remainders after groups of pixels; 70 pixels take 210
    // bytes, well within a page.
    for (qint64 largeur = 0; largeur <= 70; ++largeur) {
        // The start moves so that the end stays on the boundary: a width of 5 begins 15 bytes
        // before the closed page.
        const uchar *ligne = debut + page - 3 * largeur;
        const size_t n = size_t(largeur);
        // The extra zero element is a sentinel. A converted pixel has alpha 255 and so cannot be
        // 0, which means a write past the end is bound to show.
        std::vector<QRgb> attendue(n), simple(n + 1, 0), vectorielle(n + 1, 0), choisie(n + 1, 0);
        // The bytes are stored blue, green, red, hence the reversed indices.
        for (qint64 x = 0; x < largeur; ++x)
            attendue[size_t(x)] = qRgb(ligne[3 * x + 2], ligne[3 * x + 1], ligne[3 * x]);
        Bitmap::Vingt4Simple(ligne, simple.data(), largeur);
        Bitmap::Vingt4(ligne, choisie.data(), largeur);
        // The vector version reports whether it ran; if it returns false its pixels are not
        // compared, though its sentinel still is.
        const bool vectoriel = Bitmap::Vingt4Vectoriel(ligne, vectorielle.data(), largeur);
        for (qint64 x = 0; x < largeur; ++x) {
            QCOMPARE(simple[size_t(x)], attendue[size_t(x)]);
            QCOMPARE(choisie[size_t(x)], attendue[size_t(x)]);
            if (vectoriel)
                QCOMPARE(vectorielle[size_t(x)], attendue[size_t(x)]);
        }
        // Rien d'écrit au-delà non plus.
        QCOMPARE(simple.back(), QRgb(0));
        QCOMPARE(choisie.back(), QRgb(0));
        QCOMPARE(vectorielle.back(), QRgb(0));
    }
    munmap(zone, size_t(2 * page));
}

namespace {

// Un bitmap de 24 bits assez grand pour le tampon gardé d'une image à l'autre.
const QSize Grande(2048, 1100);

// Stamps one pixel at (graine, graine) with a colour drawn from the seed, so that otherwise
// identical pictures can be told apart when a buffer is mixed up.
QImage Motif(int graine, QSize taille = Grande)
{
    QImage image = Source(taille.width(), taille.height(), false);
    image.setPixel(graine % taille.width(), graine % taille.height(), qRgb(graine, 0, 255));
    return image;
}

QByteArray EnBitmap(const QImage &image)
{
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "BMP");
    return octets;
}

} // namespace

// Le tampon d'une image rendue sert à la suivante de même taille, jamais tant qu'une image
// s'en sert encore.
void TstBitmap::tamponDeLImagePrecedente()
{
    const QImage a = Motif(1), b = Motif(2), c = Motif(3), d = Motif(4);
    QImage premiere = DecodeOctets(EnBitmap(a));
    // constBits() gives the address without detaching; bits() could copy shared pixels and move
    // them.
    const uchar *tampon = premiere.constBits();
    const QImage seconde = DecodeOctets(EnBitmap(b));
    // The first image is still alive, so the second had to get memory of its own.
    QVERIFY(seconde.constBits() != tampon);
    COMPARE_PIXELS(premiere, a);
    // Dropping the sole reference frees the buffer for the next decode, which must then land at
    // the same address.
    premiere = QImage();

    QImage troisieme = DecodeOctets(EnBitmap(c));
    QCOMPARE(troisieme.constBits(), tampon);
    COMPARE_PIXELS(troisieme, c);
    COMPARE_PIXELS(seconde, b);

    // Une copie la tient encore : le tampon reste à elle.
    const QImage copie = troisieme;
    // QImage copies share their pixels, so releasing this one leaves the buffer in use by copie;
    // recycling it now would overwrite that picture.
    troisieme = QImage();
    const QImage quatrieme = DecodeOctets(EnBitmap(d));
    QVERIFY(quatrieme.constBits() != tampon);
    COMPARE_PIXELS(copie, c);
    COMPARE_PIXELS(quatrieme, d);

    // D'une autre taille, un tampon neuf.
    const QImage autre = Motif(5, QSize(2048, 1200));
    // 2048 × 1200 needs more room than a buffer made for 2048 × 1100, so the whole picture is
    // compared, bottom rows included.
    QVERIFY(DecodeOctets(EnBitmap(autre)) == autre.convertToFormat(QImage::Format_RGB32));
}

// Lues et lâchées sur plusieurs fils à la fois, comme la lecture en avance du diaporama :
// chaque image garde ses pixels.
void TstBitmap::tamponsSurPlusieursFils()
{
    // Built before the threads start and only read afterwards, so they need no lock.
    const QImage motifs[2] = {Motif(6).convertToFormat(QImage::Format_RGB32),
                              Motif(7).convertToFormat(QImage::Format_RGB32)};
    const QByteArray fichiers[2] = {EnBitmap(motifs[0]), EnBitmap(motifs[1])};
    // Threads merely count their errors; the verdict is given on the test's own thread.
    std::atomic<int> fautes = 0;
    std::vector<std::thread> fils;
    for (int f = 0; f < 4; ++f)
        fils.emplace_back([&, f] {
            QImage tenue; // comme l'image montrée pendant que la suivante se lit
            for (int i = 0; i < 12; ++i) {
                // Threads 0 and 2 start with the first picture, 1 and 3 with the second, then each
                // alternates, so a buffer passed between threads often held the other picture.
                const int k = (f + i) % 2;
                const QImage lue = DecodeOctets(fichiers[k]);
                // tenue is still alive here: an equal address would mean that two living images
                // share one buffer.
                if (lue != motifs[k] || (!tenue.isNull() && tenue.constBits() == lue.constBits()))
                    ++fautes;
                // Releases the image held until now, possibly making its buffer available to
                // another thread.
                tenue = lue;
            }
        });
    // Joining comes before the count is read and before the arrays captured by reference go out of
    // scope.
    for (std::thread &f : fils)
        f.join();
    QCOMPARE(fautes.load(), 0);
}

// Images need no window system, so the test runs without a display.
QTEST_GUILESS_MAIN(TstBitmap)
#include "tst_bitmap.moc"
