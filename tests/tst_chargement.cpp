/*
 * Checks that a bitmap loader turns sample files into the exact pixels expected and refuses
 * damaged, foreign or oversized ones. Expected pictures are written as strings of digits and
 * turned into images. The table of accepted files feeds two tests: one loads by path, the other
 * decodes the same bytes from memory and then cuts them at each shorter length. Size limits are
 * tried on the headers of bitmaps built in memory. Refusals are read on a second thread with a
 * time limit, and two of their rows rely on the folder and pipe made at start-up.
 */
#include "bitmap/decodeur.h"
#include "bitmap/entete.h"
#include "bitmap/limites.h"
#include "images/lecture.h"
#include "outils/bacasable.h"
#include "outils/images.h"
#include "platform/erreurs.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTest>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fabriqués par fixtures/fabrique-bmp.py.
QByteArray Fixture(const char *nom)
{
    return QByteArrayLiteral(FIXTURES "/bmp/") + nom;
}

// Motif en chiffres « rouge 4 + vert 2 + bleu 1 », une ligne par mot, de haut en bas ;
// 8 est le gris de l'entrée 0 des palettes, que prennent les pixels sautés d'un flux RLE.
QImage Motif(const char *chiffres)
{
    // The first word sets the width, so the words must have equal lengths: a shorter one would be
    // indexed past its end. "4421 7063 5555" gives 4 × 3 pixels whose top row is red, red, green,
    // blue.
    const QList<QByteArray> lignes = QByteArray(chiffres).split(' ');
    QImage image(lignes[0].size(), lignes.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int code = lignes[y][x] - '0';
            image.setPixel(x, y,
                           code == 8
                               ? qRgb(128, 128, 128)
                               : qRgb(code & 4 ? 255 : 0, code & 2 ? 255 : 0, code & 1 ? 255 : 0));
        }
    return image;
}

// Bitmap RLE8 d'une seule couleur : quelques octets par ligne suffisent aux très grandes
// images, et tous les pixels sont écrits.
QByteArray BitmapUni(qint64 largeur, qint64 hauteur)
{
    // Each row is a series of pairs (count, index 1) closed by 0 0, and the stream ends with 0 1.
    // A width of 600 gives counts of 255, 255 and 90, so 8 bytes for the row.
    QByteArray flux;
    for (qint64 y = 0; y < hauteur; ++y) {
        // A run's count is a single byte, hence the steps of 255. On the last turn the remainder
        // may go below zero, which ends the loop.
        for (qint64 reste = largeur; reste > 0; reste -= 255)
            flux.append(static_cast<char>(qMin<qint64>(reste, 255))).append('\1');
        flux.append(2, '\0');
    }
    flux.append('\0').append('\1');
    QByteArray octets;
    QDataStream s(&octets, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("BM", 2);
    // The pixels start at byte 62: 14 bytes of file header, 40 of info header and two palette
    // entries of 4 bytes. Changing the palette size means changing both uses of 62.
    s << quint32(62 + flux.size()) << quint32(0) << quint32(62);
    // One plane, 8 bits per pixel and compression 1, which is RLE8. The colour count of 2 must
    // match the two palette entries written next.
    s << quint32(40) << qint32(largeur) << qint32(hauteur) << quint16(1) << quint16(8) << quint32(1)
      << quint32(flux.size()) << qint32(0) << qint32(0) << quint32(2) << quint32(0);
    // Entry 0 is black and entry 1 is white. The runs use index 1, so the picture is plain white.
    s << quint32(0) << quint32(0xFFFFFF);
    return octets + flux;
}

QImage DecodeOctets(const QByteArray &octets)
{
    QBuffer tampon;
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    return Bitmap::Decode(tampon);
}

// L'en-tête seul, sans l'image : les bornes se décident avant toute allocation.
bool EnteteAdmis(const QByteArray &octets)
{
    QBuffer tampon;
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    // The header is filled in and then dropped: only the yes or no answer counts here.
    Bitmap::TOctets lus(tampon);
    Bitmap::Entete entete;
    return Bitmap::LitEntete(lus, entete);
}

QString MessageLeve(const QByteArray &chemin)
{
    // The error becomes a plain string, which the caller can fetch from another thread. The text
    // returned when nothing is thrown differs from the expected message, so a file accepted by
    // mistake makes the comparison fail.
    try {
        LitImage(chemin);
    } catch (const Plateforme::Erreur &e) {
        return e.Message();
    }
    return QStringLiteral("aucune erreur");
}

} // namespace

class TstChargement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void litLesBonsBitmaps_data();
    void litLesBonsBitmaps();
    void refuseToutBitmapRaccourci_data();
    void refuseToutBitmapRaccourci();
    void borneLesDimensions_data();
    void borneLesDimensions();
    void refuseLesFichiersIllisibles_data();
    void refuseLesFichiersIllisibles();

private:
    TBacASable bac;
};

void TstChargement::initTestCase()
{
    // The folder bears a bitmap's extension, so its name alone gives no ground for refusing it.
    bac.Dossier("X.BMP");
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. This is the case the time limit on reading is meant for.
    QCOMPARE(mkfifo(bac.Chemin("tube.bmp").constData(), 0644), 0);
}

void TstChargement::litLesBonsBitmaps_data()
{
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QImage>("attendue");
    // One picture serves many rows: depth, row order, header kind and compression may change, but
    // the decoded pixels may not.
    const QImage motif = Motif("4421 7063 5555");
    QTest::newRow("24 bits") << Fixture("bon-24bits.bmp") << motif;
    QTest::newRow("8 bits, palette courte") << Fixture("bon-8bits.bmp") << motif;
    QTest::newRow("4 bits") << Fixture("bon-4bits.bmp") << motif;
    // One bit per pixel leaves two colours, so this pattern uses only yellow (6) and blue (1).
    QTest::newRow("1 bit") << Fixture("bon-1bit.bmp") << Motif("6116 1661 6611");
    QTest::newRow("RLE8") << Fixture("bon-rle8.bmp") << motif;
    QTest::newRow("RLE4") << Fixture("bon-rle4.bmp") << motif;
    QTest::newRow("RLE4, suite absolue de 5") << Fixture("bon-rle4-large.bmp") << Motif("742106");
    // Un canal de n bits répète ses bits hauts : le plein vaut 255.
    QTest::newRow("16 bits à masques") << Fixture("bon-16bits.bmp") << motif;
    QTest::newRow("32 bits, en-tête de 124") << Fixture("bon-32bits.bmp") << motif;
    QTest::newRow("haut en bas") << Fixture("bon-haut-en-bas.bmp") << motif;
    QTest::newRow("OS/2") << Fixture("bon-os2.bmp") << motif;
    QTest::newRow("OS/2, palette de 3 octets") << Fixture("bon-os2-8bits.bmp") << motif;
    QTest::newRow("extension en capitales") << Fixture("PHOTO.BMP") << motif;
    // Two bits give four colours, and this pattern uses four: red, green, blue and the grey
    // written 8.
    QTest::newRow("2 bits") << Fixture("bon-2bits.bmp") << Motif("4421 8124 2288");
    QTest::newRow("OS/2 2.x, en-tête de 16") << Fixture("bon-os2-v2.bmp") << motif;
    QTest::newRow("16 bits sans masques, 5-5-5") << Fixture("bon-16bits-555.bmp") << motif;
    QTest::newRow("32 bits, quatrième octet de rembourrage")
        << Fixture("bon-32bits-rembourre.bmp") << motif;
    QTest::newRow("masques avec alpha, 4-4-4-4") << Fixture("bon-alpha-4444.bmp") << motif;
    QTest::newRow("32 bits, canaux de 10 bits") << Fixture("bon-32bits-10bits.bmp") << motif;
    // This is the common pattern with the blue bit removed from each digit: 4421 becomes 4420,
    // 7063 becomes 6062 and 5555 becomes 4444.
    QTest::newRow("masque vide") << Fixture("bon-masque-vide.bmp") << Motif("4420 6062 4444");
    QTest::newRow("dernière ligne sans rembourrage")
        << Fixture("rembourrage-final-absent.bmp") << Motif("442 706");
    QTest::newRow("palette coupée par les pixels")
        << Fixture("palette-sur-donnees.bmp") << Motif("4421 0000 0000");
    // The pixel skipped by the stream keeps the colour of palette entry 0, hence the 8 that starts
    // the bottom row.
    QTest::newRow("RLE8, saut dans la ligne")
        << Fixture("rle8-saut.bmp") << Motif("4421 7063 8555");
    QTest::newRow("RLE8, saut d'une ligne")
        << Fixture("rle8-saut-de-ligne.bmp") << Motif("4421 8863 5888");
    // The bottom row is stored first. What a run has in excess must not spill into the row above,
    // so the two upper rows keep the grey of entry 0.
    QTest::newRow("RLE8, suite qui déborde")
        << Fixture("rle8-deborde.bmp") << Motif("8888 8888 5555");
    QTest::newRow("RLE8, suite absolue qui déborde")
        << Fixture("rle8-absolue-deborde.bmp") << motif;
    QTest::newRow("RLE8, fin de ligne précoce")
        << Fixture("rle8-ligne-inachevee.bmp") << Motif("4421 7063 5558");
    // As rows are stored from the bottom up, a stream that stops early leaves the top row
    // unpainted, not the bottom one.
    QTest::newRow("RLE8, fin d'image précoce")
        << Fixture("rle8-fin-precoce.bmp") << Motif("8888 7063 5555");
    QTest::newRow("RLE8, sans marque de fin") << Fixture("rle8-sans-fin.bmp") << motif;
    QTest::newRow("RLE4, suite qui déborde") << Fixture("rle4-deborde.bmp") << motif;
}

void TstChargement::litLesBonsBitmaps()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QImage, attendue);
    COMPARE_PIXELS(LitImage(chemin), attendue);
}

void TstChargement::refuseToutBitmapRaccourci_data()
{
    // Sharing the table means that a row added for the loading test is also tried at each
    // shortened length.
    litLesBonsBitmaps_data();
}

// Chaque bon fichier finit sur son dernier octet utile, ou sur le rembourrage de sa dernière
// ligne (trois octets au plus) : raccourci davantage, il est refusé ; sinon rien ne change.
void TstChargement::refuseToutBitmapRaccourci()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QImage, attendue);
    const QByteArray octets = Contenu(chemin);
    // The whole file is decoded first, so that a failure in the loop can be put down to the cut.
    COMPARE_PIXELS(DecodeOctets(octets), attendue);
    for (qsizetype n = 0; n < octets.size(); ++n) {
        const QImage image = DecodeOctets(octets.left(n));
        // For a file of 100 bytes, lengths 0 to 96 must be refused. Lengths 97 to 99 may be
        // refused or decoded, but a decoded image must still equal the expected one.
        const bool rembourrage = n >= octets.size() - 3;
        QVERIFY2(rembourrage ? image.isNull() || !PremierEcart(image, attendue) : image.isNull(),
                 QByteArray::number(n));
    }
}

void TstChargement::borneLesDimensions_data()
{
    QTest::addColumn<qint64>("largeur");
    QTest::addColumn<qint64>("hauteur");
    QTest::addColumn<bool>("admis");
    // 16384 × 8192 is 134,217,728 pixels, and one more row adds 16384. The LL suffix matters:
    // QTest wants each value to have its column's type, here qint64.
    QTest::newRow("PixelsMax tout juste") << 16384LL << 8192LL << true;
    QTest::newRow("une ligne de trop") << 16384LL << 8193LL << false;
    // With the other side at 1 the pixel count stays small, so it is the limit on one side that
    // decides.
    QTest::newRow("largeur CoteMax") << Bitmap::CoteMax << 1LL << true;
    QTest::newRow("largeur CoteMax + 1") << Bitmap::CoteMax + 1LL << 1LL << false;
    QTest::newRow("hauteur CoteMax") << 1LL << Bitmap::CoteMax << true;
    QTest::newRow("hauteur CoteMax + 1") << 1LL << Bitmap::CoteMax + 1LL << false;
}

void TstChargement::borneLesDimensions()
{
    QFETCH(qint64, largeur);
    QFETCH(qint64, hauteur);
    QFETCH(bool, admis);
    QCOMPARE(EnteteAdmis(BitmapUni(largeur, hauteur)), admis);
}

void TstChargement::refuseLesFichiersIllisibles_data()
{
    QTest::addColumn<QByteArray>("chemin");
    const char *const fautifs[] = {"vide.bmp",
                                   "entete-fichier-tronque.bmp",
                                   "entete-info-tronque.bmp",
                                   "signature-fausse.bmp",
                                   "entete-inconnu.bmp",
                                   "png-deguise.bmp",
                                   "jpeg-enferme.bmp",
                                   "png-enferme.bmp",
                                   "os2-huffman.bmp",
                                   "os2-rle24.bmp",
                                   "geant.bmp",
                                   "trop-large.bmp",
                                   "largeur-nulle.bmp",
                                   "hauteur-nulle.bmp",
                                   "plans-faux.bmp",
                                   "bits-faux.bmp",
                                   "rle8-en-4bits.bmp",
                                   "rle4-en-8bits.bmp",
                                   "masques-en-24bits.bmp",
                                   "masques-absents.bmp",
                                   "masques-chevauchants.bmp",
                                   "masques-troues.bmp",
                                   "palette-trop-grande.bmp",
                                   "debut-hors-fichier.bmp",
                                   "donnees-tronquees.bmp",
                                   "rle8-epuise.bmp",
                                   "rle8-absolue-epuisee.bmp",
                                   "rle8-saut-hors-image.bmp",
                                   "rle8-saut-hors-ligne.bmp",
                                   "rle8-haut-en-bas.bmp"};
    // The file name is also the row's tag, so a failure names the file directly.
    for (const char *nom : fautifs)
        QTest::newRow(nom) << Fixture(nom);
    QTest::newRow("sans extension") << Fixture("sansextensionbmp");
    QTest::newRow("absent") << Fixture("absent.bmp");
    QTest::newRow("dossier") << bac.Chemin("X.BMP");
    QTest::newRow("tube") << bac.Chemin("tube.bmp");
}

void TstChargement::refuseLesFichiersIllisibles()
{
    QFETCH(QByteArray, chemin);
    // The launch policy is forced: a deferred call would not start by itself, and the wait below
    // would never report it as ready.
    auto lecture = std::async(std::launch::async, MessageLeve, chemin);
    if (lecture.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // The reader must be released before QFAIL returns. The destructor of a future made by
        // std::async waits for its thread, so a reader still stuck would hang the whole test
        // program.
        Debloque(chemin);
        QFAIL("la lecture reste bloquée");
    }
    QCOMPARE(lecture.get(),
             QStringLiteral("Impossible de lire l'image ") + QFile::decodeName(chemin));
}

QTEST_GUILESS_MAIN(TstChargement)
#include "tst_chargement.moc"
