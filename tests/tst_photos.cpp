// Le mode photo : noms retenus, lecteurs choisis par la signature, lecture des formats de Qt,
// couleurs ramenées à sRGB, toiles et transparence, refus, orientation, ajustement.
#include "catalogue/catalogue.h"
#include "images/ajustement.h"
#include "images/boites-heif.h"
#include "images/formats.h"
#include "images/lecture.h"
#include "images/photos.h"
#include "images/structures.h"
#include "outils/bacasable.h"
#include "outils/images.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Fabriquées par fixtures/fabrique-photos.py ; « attendu-* » : la lecture d'ImageMagick.
QByteArray Fixture(const char *nom)
{
    return QByteArrayLiteral(FIXTURES "/photos/") + nom;
}

// Fabriquées par fixtures/fabrique-hostiles.py.
QByteArray Hostile(const char *nom)
{
    return QByteArrayLiteral(FIXTURES "/hostiles/") + nom;
}

QImage Reference(const char *nom)
{
    return QImage(QFile::decodeName(Fixture(nom))).convertToFormat(QImage::Format_RGB32);
}

// Vrai si le parcours du GIF trouve sa première image entière (le lecteur de Qt dirait
// réussir sur un fichier tronqué et comblerait le manque).
bool GifComplet(const QByteArray &octets)
{
    QBuffer tampon;
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    Photos::TFlux flux(tampon);
    Photos::TPremiereImage premiere;
    return Photos::PremiereImageGif(flux, premiere);
}

const TLecture TousFormats{true, {}};
// Sur un écran de 160 × 90.
const TLecture TousFormatsAjustes{true, QSize(160, 90)};
// Sur le fond des images attendues des toiles et des bitmaps transparents.
const QColor Fond(0x3c, 0x78, 0xb4);
const TLecture SurFond{true, {}, Fond};

// Écart de deux images de même taille, canal par canal : le plus grand, la moyenne, et le
// rapport signal sur bruit de crête en décibels (infini pour deux images égales).
struct TEcart
{
    int Max = 0;
    double Moyen = 0;
    double Psnr = 0;
};

TEcart Ecart(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    TEcart e;
    qint64 somme = 0, carres = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                e.Max = qMax(e.Max, qAbs(d));
                somme += qAbs(d);
                carres += d * d;
            }
        }
    const double n = 3.0 * x.width() * x.height();
    e.Moyen = double(somme) / n;
    e.Psnr = 10 * std::log10(255.0 * 255.0 * n / double(carres));
    return e;
}

#define COMPARE_A_PEU_PRES(obtenue, attendue, maxPermis, moyenPermis)                              \
    do {                                                                                           \
        const QImage o_ = (obtenue), a_ = (attendue);                                              \
        QCOMPARE(o_.size(), a_.size());                                                            \
        const TEcart e_ = Ecart(o_, a_);                                                           \
        QVERIFY2(e_.Max <= (maxPermis) && e_.Moyen <= (moyenPermis),                               \
                 qPrintable(QStringLiteral("écart max %1, moyen %2").arg(e_.Max).arg(e_.Moyen)));  \
    } while (false)

// Les pixels tels qu'écrits, sans conversion de couleurs : par Qt, ou par notre lecteur
// pour les formats que Qt ne lit pas (HEIF).
QImage PixelsBruts(const QByteArray &chemin)
{
    const QImage parQt = QImageReader(QFile::decodeName(chemin)).read();
    if (!parQt.isNull())
        return parQt;
    QFile fichier(QFile::decodeName(chemin));
    if (!fichier.open(QIODevice::ReadOnly))
        return {};
    const Photos::TFormat *format = Photos::FormatDe(fichier.peek(Photos::TeteMax));
    return format ? format->Lit(fichier, {}) : QImage();
}

double Psnr(const QImage &a, const QImage &b)
{
    return Ecart(a, b).Psnr;
}

// Ces octets lus par le lecteur que désigne leur signature, comme s'ils étaient un fichier.
QImage LitOctets(const QByteArray &octets, const Photos::TDemande &demande = {})
{
    QBuffer tampon;
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    const Photos::TFormat *format = Photos::FormatDe(octets.left(Photos::TeteMax));
    return format ? format->Lit(tampon, demande) : QImage();
}

// Un segment JPEG (marqueur, longueur, données) mis juste après le début du fichier.
QByteArray AvecSegment(const QByteArray &jpeg, const QByteArray &segment)
{
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Le JPEG en CMJN décodé tel quel (les valeurs inversées d'Adobe), puis récrit en CMJN sans
// passer par YCCK (transformation d'Adobe 0), de qualité 100.
QByteArray EnCmjnSansYcck(const QByteArray &jpeg)
{
    jpeg_error_mgr erreurs;
    jpeg_decompress_struct lecture{};
    lecture.err = jpeg_std_error(&erreurs);
    jpeg_create_decompress(&lecture);
    jpeg_mem_src(&lecture, reinterpret_cast<const uchar *>(jpeg.constData()), jpeg.size());
    jpeg_read_header(&lecture, TRUE);
    lecture.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&lecture);
    const int largeur = int(lecture.output_width), hauteur = int(lecture.output_height);
    QByteArray pixels(4 * largeur * hauteur, '\0');
    while (lecture.output_scanline < lecture.output_height) {
        JSAMPROW ligne =
            reinterpret_cast<uchar *>(pixels.data()) + 4 * largeur * lecture.output_scanline;
        jpeg_read_scanlines(&lecture, &ligne, 1);
    }
    jpeg_finish_decompress(&lecture);
    jpeg_destroy_decompress(&lecture);

    jpeg_compress_struct ecriture{};
    ecriture.err = jpeg_std_error(&erreurs);
    jpeg_create_compress(&ecriture);
    uchar *sortie = nullptr;
    unsigned long taille = 0;
    jpeg_mem_dest(&ecriture, &sortie, &taille);
    ecriture.image_width = JDIMENSION(largeur);
    ecriture.image_height = JDIMENSION(hauteur);
    ecriture.input_components = 4;
    ecriture.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&ecriture);
    jpeg_set_colorspace(&ecriture, JCS_CMYK);
    jpeg_set_quality(&ecriture, 100, TRUE);
    jpeg_start_compress(&ecriture, TRUE);
    while (ecriture.next_scanline < ecriture.image_height) {
        JSAMPROW ligne =
            reinterpret_cast<uchar *>(pixels.data()) + 4 * largeur * ecriture.next_scanline;
        jpeg_write_scanlines(&ecriture, &ligne, 1);
    }
    jpeg_finish_compress(&ecriture);
    jpeg_destroy_compress(&ecriture);
    const QByteArray resultat(reinterpret_cast<const char *>(sortie), qsizetype(taille));
    std::free(sortie);
    return resultat;
}

QByteArray GrandBoutiste(quint32 valeur)
{
    const quint32 v = qToBigEndian(valeur);
    return QByteArray(reinterpret_cast<const char *>(&v), 4);
}

// Un PNG RVB de 16 bits par canal, moitié gauche d'une couleur, moitié droite d'une autre :
// chaque ligne répète la précédente (filtre « Up »), et le fichier reste petit.
QByteArray PngSeizeBits(int largeur, int hauteur, QRgba64 gauche, QRgba64 droite)
{
    const auto morceau = [](const char *nature, const QByteArray &donnees) {
        const QByteArray corps = nature + donnees;
        const quint32 crc = crc32(0, reinterpret_cast<const Bytef *>(corps.constData()),
                                  static_cast<uInt>(corps.size()));
        return GrandBoutiste(quint32(donnees.size())) + corps + GrandBoutiste(quint32(crc));
    };
    QByteArray entete;
    entete += GrandBoutiste(quint32(largeur)) + GrandBoutiste(quint32(hauteur));
    entete += QByteArray("\x10\x02\x00\x00\x00", 5);
    QByteArray premiere(1 + 6 * qsizetype(largeur), '\0');
    for (int x = 0; x < largeur; ++x) {
        const QRgba64 c = x < largeur / 2 ? gauche : droite;
        for (int k = 0; k < 3; ++k) {
            const quint16 v = k == 0 ? c.red() : k == 1 ? c.green() : c.blue();
            premiere[1 + 6 * x + 2 * k] = char(v >> 8);
            premiere[2 + 6 * x + 2 * k] = char(v & 0xFF);
        }
    }
    QByteArray suivante(premiere.size(), '\0');
    suivante[0] = 2;
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 9, Z_RLE);
    QByteArray compresse;
    QByteArray sortie(1 << 20, Qt::Uninitialized);
    for (int y = 0; y <= hauteur; ++y) {
        const QByteArray &ligne = y == 0 ? premiere : suivante;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(ligne.constData()));
        z.avail_in = y < hauteur ? static_cast<uInt>(ligne.size()) : 0;
        do {
            z.next_out = reinterpret_cast<Bytef *>(sortie.data());
            z.avail_out = static_cast<uInt>(sortie.size());
            deflate(&z, y < hauteur ? Z_NO_FLUSH : Z_FINISH);
            compresse.append(sortie.constData(), sortie.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + morceau("IHDR", entete) +
           morceau("IDAT", compresse) + morceau("IEND", {});
}

QString MessageLeve(const QByteArray &chemin, TLecture mode)
{
    try {
        LitImage(chemin, mode);
    } catch (const Plateforme::Erreur &e) {
        return e.Message();
    }
    return QStringLiteral("aucune erreur");
}

QString Refus(const QByteArray &chemin)
{
    return QStringLiteral("Impossible de lire l'image ") + QFile::decodeName(chemin);
}

// Ouvrir puis fermer le tube en écriture rend la main à un lecteur bloqué.
void Debloque(const QByteArray &chemin)
{
    const int fd = open(chemin.constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        close(fd);
}

} // namespace

class TstPhotos : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void tailleAjustee_data();
    void tailleAjustee();
    void nomsRetenus_data();
    void nomsRetenus();
    void signatures_data();
    void signatures();
    void litLesBonnesPhotos_data();
    void litLesBonnesPhotos();
    void couleursRameneesASrgb_data();
    void couleursRameneesASrgb();
    void toiles_data();
    void toiles();
    void orientationExif();
    void refuseLesPhotosIllisibles_data();
    void refuseLesPhotosIllisibles();
    void refuseToutJpegRaccourci_data();
    void refuseToutJpegRaccourci();
    void segmentsJpeg_data();
    void segmentsJpeg();
    void cmjnSansYcck();
    void structures_data();
    void structures();
    void structuresHeif_data();
    void structuresHeif();
    void hostiles_data();
    void hostiles();
    void echeance_data();
    void echeance();
    void echeanceDesFils();
    void echeanceDuDecodeurJpeg();
    void sansLeModeSeulLeBitmap();
    void ajusteALaLecture_data();
    void ajusteALaLecture();
    void ajusteEnUneSeulePasse();
    void seizeBitsJusquaLaBorne();
    void lecturesSimultanees();

private:
    TBacASable bac;
};

void TstPhotos::initTestCase()
{
    bac.Dossier("X.JPG");
    QCOMPARE(mkfifo(bac.Chemin("tube.jpg").constData(), 0644), 0);
    bac.Bitmap("grand.bmp", {400, 300});
}

void TstPhotos::cleanup()
{
    Plateforme::FixeTailleEcran(std::nullopt);
}

void TstPhotos::tailleAjustee_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("ecran");
    QTest::addColumn<QSize>("attendue");
    const QSize hd(1920, 1080);
    QTest::newRow("4000 × 3000") << QSize(4000, 3000) << hd << QSize(1440, 1080);
    QTest::newRow("1000 × 3000") << QSize(1000, 3000) << hd << QSize(360, 1080);
    QTest::newRow("juste l'écran") << hd << hd << hd;
    QTest::newRow("petite") << QSize(300, 200) << hd << QSize(300, 200);
    QTest::newRow("5000 × 2 : 1 pixel au moins") << QSize(5000, 2) << hd << QSize(1920, 1);
    QTest::newRow("2 × 5000 : 1 pixel au moins") << QSize(2, 5000) << hd << QSize(1, 1080);
    QTest::newRow("trop large seulement") << QSize(3840, 1000) << hd << QSize(1920, 500);
    QTest::newRow("trop haute d'un pixel") << QSize(1920, 1081) << hd << QSize(1918, 1080);
    QTest::newRow("arrondi au plus près") << QSize(4000, 2999) << hd << QSize(1440, 1080);
}

void TstPhotos::tailleAjustee()
{
    QFETCH(QSize, image);
    QFETCH(QSize, ecran);
    QFETCH(QSize, attendue);
    const QSize obtenue = Ajustement::TailleAjustee(image, ecran);
    QCOMPARE(obtenue, attendue);
    // Ni agrandie, ni hors de l'écran.
    QVERIFY(obtenue.width() <= image.width() && obtenue.height() <= image.height());
}

void TstPhotos::nomsRetenus_data()
{
    QTest::addColumn<QByteArray>("nom");
    QTest::addColumn<bool>("photo");
    for (const char *nom :
         {"a.jpg", "B.JPG", "c.jpeg", "D.JpEg", "e.png", "f.PNG", "g.gif", "h.webp", "i.WEBP",
          "j.tif", "k.tiff", "L.TIFF", "x.y.jpg", "m.heic", "N.HEIC", "o.heif", "p.avif", "Q.Avif"})
        QTest::newRow(nom) << QByteArray(nom) << true;
    for (const char *nom : {"a.jpg.txt", "photo.jpgx", "jpg", "xjpg", "a.jpe", "a.tifff", "a.pn",
                            "a.bmp", "a.svg", "a.jpg ", "a.hei", "xavif"})
        QTest::newRow(nom) << QByteArray(nom) << false;
}

void TstPhotos::nomsRetenus()
{
    QFETCH(QByteArray, nom);
    QFETCH(bool, photo);
    QCOMPARE(FinitParPhoto(nom), photo);
}

void TstPhotos::signatures_data()
{
    // Le lecteur suit le contenu, non le nom ; vide : aucun format connu.
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("JPEG") << Fixture("bon.jpg") << QByteArray("jpeg");
    QTest::newRow("PNG") << Fixture("bon.png") << QByteArray("png");
    QTest::newRow("GIF") << Fixture("bon.gif") << QByteArray("gif");
    QTest::newRow("WebP") << Fixture("bon.webp") << QByteArray("webp");
    QTest::newRow("TIFF") << Fixture("bon.tif") << QByteArray("tiff");
    QTest::newRow("bitmap") << Fixture("adobe.bmp") << QByteArray("bmp");
    QTest::newRow("HEIC") << Fixture("bon.heic") << QByteArray("heif");
    QTest::newRow("AVIF") << Fixture("bon.avif") << QByteArray("heif");
    QTest::newRow("PNG nommé .jpg") << Fixture("png-deguise.jpg") << QByteArray("png");
    QTest::newRow("WebP nommé .jpg") << Fixture("webp-deguise.jpg") << QByteArray("webp");
    QTest::newRow("JPEG nommé .png") << Fixture("jpeg-deguise.png") << QByteArray("jpeg");
    QTest::newRow("bitmap nommé .png") << Fixture("bmp-deguise.png") << QByteArray("bmp");
    QTest::newRow("texte nommé .jpg") << Fixture("texte.jpg") << QByteArray();
    QTest::newRow("zéros nommés .jpg") << Fixture("rebut.jpg") << QByteArray();
    QTest::newRow("vide") << Fixture("vide.jpg") << QByteArray();
}

void TstPhotos::signatures()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QByteArray, format);
    const Photos::TFormat *lu = Photos::FormatDe(Contenu(chemin).left(Photos::TeteMax));
    QCOMPARE(lu ? QByteArray(lu->Nom) : QByteArray(), format);
    // Les lecteurs de Qt, TIFF d'un paquet à part, doivent être là.
    if (format == "png" || format == "gif" || format == "tiff")
        QVERIFY2(QImageReader::supportedImageFormats().contains(format), format.constData());
}

void TstPhotos::litLesBonnesPhotos_data()
{
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QString>("attendue");
    QTest::newRow("JPEG") << Fixture("bon.jpg") << "attendu-jpg.png";
    QTest::newRow("JPEG, extension en capitales") << Fixture("BON.JPEG") << "attendu-jpg.png";
    QTest::newRow("JPEG progressif") << Fixture("progressif.jpg") << "attendu-progressif.png";
    QTest::newRow("JPEG à vignette EXIF")
        << Fixture("vignette-exif.jpg") << "attendu-vignette-exif.png";
    QTest::newRow("PNG") << Fixture("bon.png") << "attendu-png.png";
    QTest::newRow("GIF animé : la première image") << Fixture("bon.gif") << "attendu-gif.png";
    QTest::newRow("WebP") << Fixture("bon.webp") << "attendu-webp.png";
    QTest::newRow("TIFF") << Fixture("bon.tif") << "attendu-tif.png";
    QTest::newRow("JPEG en CMJN (YCCK d'Adobe)") << Fixture("cmjn.jpg") << "attendu-cmjn.png";
    QTest::newRow("JPEG, orientation EXIF 6")
        << Fixture("orientation-6.jpg") << "attendu-orientation-6.png";
    QTest::newRow("TIFF, orientation 6")
        << Fixture("orientation-6.tif") << "attendu-orientation-6-tif.png";
    QTest::newRow("HEIC") << Fixture("bon.heic") << "attendu-heic.png";
    QTest::newRow("AVIF") << Fixture("bon.avif") << "attendu-avif.png";
    QTest::newRow("HEIC tourné d'un quart de tour (irot)")
        << Fixture("tournee.heic") << "attendu-tournee-heic.png";
    QTest::newRow("PNG nommé .jpg") << Fixture("png-deguise.jpg") << "attendu-png.png";
    QTest::newRow("WebP nommé .jpg") << Fixture("webp-deguise.jpg") << "attendu-webp.png";
    QTest::newRow("JPEG nommé .png") << Fixture("jpeg-deguise.png") << "attendu-jpg.png";
    QTest::newRow("bitmap nommé .png") << Fixture("bmp-deguise.png") << "attendu-png.png";
    QTest::newRow("PNG à gAMA de 1/2,2 et cHRM de sRGB : pixels tels quels")
        << Fixture("gamma-srgb.png") << "couleurs-srgb.png";
    QTest::newRow("profil de couleurs illisible : pixels tels quels")
        << Fixture("profil-illisible.jpg") << "attendu-profil-illisible.png";
}

void TstPhotos::litLesBonnesPhotos()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QString, attendue);
    // Deux décodeurs JPEG peuvent différer d'une unité ou deux ; les autres sont exacts.
    COMPARE_A_PEU_PRES(LitImage(chemin, TousFormats), Reference(qPrintable(attendue)), 3, 1.0);
}

void TstPhotos::couleursRameneesASrgb_data()
{
    // Toutes écrites par ImageMagick depuis la même image sRGB, dans un autre espace.
    QTest::addColumn<QByteArray>("chemin");
    QTest::newRow("JPEG Adobe RGB") << Fixture("adobe.jpg");
    QTest::newRow("JPEG Adobe RGB, profil en deux segments dans le désordre")
        << Fixture("adobe-morceaux.jpg");
    QTest::newRow("PNG Adobe RGB (iCCP)") << Fixture("adobe.png");
    QTest::newRow("WebP Adobe RGB") << Fixture("adobe.webp");
    QTest::newRow("TIFF Adobe RGB") << Fixture("adobe.tif");
    QTest::newRow("HEIC Adobe RGB") << Fixture("adobe.heic");
    QTest::newRow("AVIF Adobe RGB") << Fixture("adobe.avif");
    QTest::newRow("bitmap, profil Adobe RGB enfoui") << Fixture("adobe.bmp");
    QTest::newRow("bitmap, espace Adobe RGB calibré") << Fixture("adobe-calibre.bmp");
    QTest::newRow("PNG ProPhoto de 16 bits") << Fixture("prophoto.png");
    QTest::newRow("PNG linéaire, gAMA de 1,0") << Fixture("gamma-1.png");
}

void TstPhotos::couleursRameneesASrgb()
{
    QFETCH(QByteArray, chemin);
    const QImage original = Reference("couleurs-srgb.png");
    const QImage brute = PixelsBruts(chemin);
    const QImage image = LitImage(chemin, TousFormats);
    QCOMPARE(image.size(), original.size());
    // Sans conversion, l'écart se voit ; convertie, elle est l'originale à l'arrondi près.
    QVERIFY2(Psnr(brute, original) < 30, qPrintable(QString::number(Psnr(brute, original))));
    QVERIFY2(Psnr(image, original) >= 33, qPrintable(QString::number(Psnr(image, original))));
    // Le vert pur de la bande du bas reste le vert pur de l'écran.
    const QColor vert = image.pixelColor(24, 44);
    QVERIFY2(vert.green() >= 250 && vert.red() <= 8 && vert.blue() <= 8, qPrintable(vert.name()));
    // Sans le mode photo, un bitmap garde ses couleurs telles qu'écrites.
    if (chemin.endsWith(".bmp"))
        COMPARE_PIXELS(LitImage(chemin), brute.convertToFormat(QImage::Format_RGB32));
}

void TstPhotos::toiles_data()
{
    // attendue : ce qu'ImageMagick compose sur le même fond (la couleur de la fenêtre).
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QString>("attendue");
    QTest::addColumn<int>("maxPermis");
    QTest::newRow("GIF, première image décalée et trouée")
        << Fixture("toile.gif") << "attendu-toile-gif.png" << 0;
    QTest::newRow("WebP animé, première image décalée")
        << Fixture("toile.webp") << "attendu-toile-webp.png" << 0;
    QTest::newRow("WebP animé, première image décalée, avec perte et alpha")
        << Fixture("toile-alpha.webp") << "attendu-toile-alpha-webp.png" << 1;
    QTest::newRow("bitmap à masque d'alpha")
        << Fixture("alpha-masque.bmp") << "attendu-alpha-masque-bmp.png" << 1;
    QTest::newRow("bitmap de 32 bits, alpha sans masque")
        << Fixture("alpha-32bits.bmp") << "attendu-alpha-32bits-bmp.png" << 1;
    QTest::newRow("bitmap de 32 bits, alpha partout nul : opaque")
        << Fixture("alpha-nul.bmp") << "attendu-alpha-nul-bmp.png" << 0;
}

// Chaque pixel est lu : sous valgrind (scripts/fuzz-bitmap.sh), aucun n'est laissé non écrit.
void TstPhotos::toiles()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QString, attendue);
    QFETCH(int, maxPermis);
    const QImage image = LitImage(chemin, SurFond);
    QCOMPARE(image.format(), QImage::Format_RGB32);
    COMPARE_A_PEU_PRES(image, Reference(qPrintable(attendue)), maxPermis, 0.5);
    // Réduite de moitié, la toile garde sa place : son coin bas droit est le fond.
    const QImage reduite = LitImage(chemin, {true, QSize(8, 6), Fond});
    QCOMPARE(reduite.size(), QSize(8, 6));
    QCOMPARE(reduite.pixelColor(7, 5), image.pixelColor(15, 11));
}

void TstPhotos::orientationExif()
{
    // Rangée en 16 × 12, montrée tournée d'un quart de tour à droite : le coin bleu d'en
    // bas à gauche passe en haut à gauche.
    QImageReader brut(QFile::decodeName(Fixture("orientation-6.jpg")));
    brut.setAutoTransform(false);
    QCOMPARE(brut.size(), QSize(16, 12));
    const QImage image = LitImage(Fixture("orientation-6.jpg"), TousFormats);
    QCOMPARE(image.size(), QSize(12, 16));
    const QColor coin = image.pixelColor(1, 1);
    QVERIFY2(coin.blue() > 200 && coin.red() < 60 && coin.green() < 60, qPrintable(coin.name()));
}

void TstPhotos::refuseLesPhotosIllisibles_data()
{
    // qtDitReussir : le lecteur de Qt, seul, dit lire ce fichier ; le refus est le nôtre.
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<bool>("qtDitReussir");
    QTest::newRow("JPEG tronqué") << Fixture("tronque.jpg") << true;
    QTest::newRow("GIF tronqué") << Fixture("tronque.gif") << true;
    QTest::newRow("PNG tronqué") << Fixture("tronque.png") << false;
    QTest::newRow("WebP tronqué") << Fixture("tronque.webp") << false;
    QTest::newRow("TIFF tronqué") << Fixture("tronque.tif") << false;
    QTest::newRow("HEIC tronqué") << Fixture("tronque.heic") << false;
    QTest::newRow("HEIC annoncé de 40 000 × 30 000 pixels") << Fixture("geant.heic") << false;
    QTest::newRow("texte nommé .jpg") << Fixture("texte.jpg") << false;
    QTest::newRow("zéros nommés .jpg") << Fixture("rebut.jpg") << false;
    QTest::newRow("JPEG vide") << Fixture("vide.jpg") << false;
    QTest::newRow("PNG vide") << Fixture("vide.png") << false;
    QTest::newRow("PNG de 32 768 pixels de large") << Fixture("geant-cote.png") << true;
    QTest::newRow("PNG de 16 384 × 8 193 pixels") << Fixture("geant-pixels.png") << true;
    QTest::newRow("JPEG annoncé de 40 000 pixels de large") << Fixture("geant.jpg") << true;
    QTest::newRow("absent") << Fixture("absent.jpg") << false;
    QTest::newRow("dossier") << bac.Chemin("X.JPG") << false;
    QTest::newRow("tube") << bac.Chemin("tube.jpg") << false;
}

void TstPhotos::refuseLesPhotosIllisibles()
{
    QFETCH(QByteArray, chemin);
    QFETCH(bool, qtDitReussir);
    if (qtDitReussir) {
        QImageReader seul(QFile::decodeName(chemin));
        seul.setAllocationLimit(0);
        QVERIFY(seul.read().size() == seul.size());
    }
    for (const TLecture &mode : {TousFormats, TousFormatsAjustes}) {
        auto lecture = std::async(std::launch::async, MessageLeve, chemin, mode);
        if (lecture.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            Debloque(chemin);
            QFAIL("la lecture reste bloquée");
        }
        QCOMPARE(lecture.get(), Refus(chemin));
    }
}

void TstPhotos::refuseToutJpegRaccourci_data()
{
    QTest::addColumn<QByteArray>("chemin");
    QTest::newRow("JPEG") << Fixture("bon.jpg");
    QTest::newRow("JPEG avec EXIF") << Fixture("orientation-6.jpg");
    QTest::newRow("JPEG à vignette EXIF") << Fixture("vignette-exif.jpg");
    QTest::newRow("JPEG progressif") << Fixture("progressif.jpg");
    QTest::newRow("JPEG plus grand") << Fixture("grande.jpg");
}

// Le lecteur de Qt comblait ce qui manque ; le nôtre voit qu'il manque un octet, où que le
// fichier s'arrête. Ce qui suit le marqueur de fin (bourrage d'un appareil photo) ne gêne pas.
void TstPhotos::refuseToutJpegRaccourci()
{
    QFETCH(QByteArray, chemin);
    const QByteArray octets = Contenu(chemin);
    QVERIFY(!LitOctets(octets).isNull());
    for (qsizetype n = 0; n < octets.size(); ++n)
        QVERIFY2(LitOctets(octets.left(n)).isNull(), QByteArray::number(n));
    QVERIFY(!LitOctets(octets + QByteArray(100, '\0')).isNull());
}

void TstPhotos::segmentsJpeg_data()
{
    // Le JPEG de 16 × 12, retouché entre ses segments.
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<bool>("lu");
    const QByteArray jpeg = Contenu(Fixture("bon.jpg"));
    const QByteArray fin("\xFF\xD9", 2);
    QTest::newRow("tel quel") << jpeg << true;
    QTest::newRow("remplissage avant la fin") << jpeg.chopped(2) + "\xFF\xFF" + fin << true;
    QTest::newRow("octets étrangers avant la fin")
        << jpeg.chopped(2) + QByteArray(2, '\0') + fin << true;
    QTest::newRow("segment plus long que le fichier")
        << AvecSegment(jpeg, QByteArray("\xFF\xE1\xFF\xFF\x00", 5)) << false;
    QTest::newRow("longueur de segment nulle")
        << AvecSegment(jpeg, QByteArray("\xFF\xE1\x00\x00", 4)) << false;
    QTest::newRow("sans début") << jpeg.mid(2) << false;
    QTest::newRow("coupé juste avant la fin") << jpeg.chopped(2) << false;
    // Chacun serait gardé en mémoire par jpeg_save_markers ; ici, aucun.
    const QByteArray app2 = QByteArray("\xFF\xE2\xFF\xFF", 4) + QByteArray(65533, 'x');
    QTest::newRow("mille segments APP2 de 64 Kio")
        << AvecSegment(jpeg, app2.repeated(1000)) << true;
    QTest::newRow("profil annoncé en 255 morceaux, un seul présent")
        << AvecSegment(jpeg, QByteArray("\xFF\xE2\x00\x14ICC_PROFILE\0\x01\xFF"
                                        "abcd",
                                        22))
        << true;
}

void TstPhotos::segmentsJpeg()
{
    QFETCH(QByteArray, octets);
    QFETCH(bool, lu);
    const QImage image = LitOctets(octets);
    QCOMPARE(!image.isNull(), lu);
    if (lu)
        COMPARE_A_PEU_PRES(image, Reference("attendu-jpg.png"), 3, 1.0);
}

// Le CMJN d'Adobe sans YCCK (transformation 0) se lit comme celui qu'écrit ImageMagick.
void TstPhotos::cmjnSansYcck()
{
    const QByteArray ycck = Contenu(Fixture("cmjn.jpg"));
    const QByteArray cmjn = EnCmjnSansYcck(ycck);
    QVERIFY(!cmjn.isEmpty());
    COMPARE_A_PEU_PRES(LitOctets(cmjn), LitOctets(ycck), 3, 1.0);
}

void TstPhotos::structures_data()
{
    // Des GIF réduits à leur squelette : seule leur structure compte ici.
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<bool>("complet");
    const QByteArray ecran("GIF89a\x10\x00\x0C\x00\x00\x00\x00", 13);
    const QByteArray image("\x2C\x00\x00\x00\x00\x10\x00\x0C\x00\x00\x02", 11);
    const QByteArray donnees("\x03\x01\x02\x03\x00", 5);
    const QByteArray extension("\x21\xF9\x04\x00\x32\x00\x00\x00", 8);
    QTest::newRow("GIF minimal") << ecran + image + donnees + ";" << true;
    QTest::newRow("GIF, sans la fin du fichier") << ecran + image + donnees << true;
    QTest::newRow("GIF, extension avant l'image") << ecran + extension + image + donnees << true;
    QTest::newRow("GIF, données sans leur bloc vide")
        << ecran + image + donnees.chopped(1) << false;
    QTest::newRow("GIF, sous-bloc coupé") << ecran + image + donnees.left(3) << false;
    QTest::newRow("GIF, table de couleurs absente")
        << ecran.left(10) + QByteArray("\x80\x00\x00", 3) + image + donnees << false;
    QTest::newRow("GIF sans image") << ecran + extension + ";" << false;
    QTest::newRow("GIF, signature fausse") << "GIF90a" + ecran.mid(6) + image + donnees << false;
}

void TstPhotos::structures()
{
    QFETCH(QByteArray, octets);
    QFETCH(bool, complet);
    QCOMPARE(GifComplet(octets), complet);
}

void TstPhotos::structuresHeif_data()
{
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QByteArray>("nature");
    QTest::addColumn<int>("tuiles");
    QTest::addColumn<QSize>("tuile");
    QTest::addColumn<int>("coupe"); // les octets gardés du fichier ; 0 : tous
    // Ceux d'ImageMagick (par libheif) sont des grilles d'une tuile, arrondie à 64 × 64.
    QTest::newRow("HEIC") << Fixture("bon.heic") << QByteArray("grid") << 1 << QSize(64, 64) << 0;
    QTest::newRow("AVIF") << Fixture("bon.avif") << QByteArray("av01") << 0 << QSize() << 0;
    QTest::newRow("grille de 2 048 tuiles")
        << Hostile("grille-partagee.heic") << QByteArray("grid") << 2048 << QSize(256, 256) << 0;
    QTest::newRow("HEIC tronqué dans ses données")
        << Fixture("tronque.heic") << QByteArray("grid") << 1 << QSize(64, 64) << 0;
    // Les boîtes d'une grille, sans la suite du fichier.
    QTest::newRow("grille coupée dans ses boîtes")
        << Hostile("grille-partagee.heic") << QByteArray() << 0 << QSize() << 40000;
}

// La nature de l'image principale et les tuiles d'une grille, lues dans les boîtes avant
// libheif.
void TstPhotos::structuresHeif()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QByteArray, nature);
    QFETCH(int, tuiles);
    QFETCH(QSize, tuile);
    QFETCH(int, coupe);
    QFile fichier(QFile::decodeName(chemin));
    QVERIFY(fichier.open(QIODevice::ReadOnly));
    QByteArray octets = fichier.readAll();
    if (coupe > 0)
        octets.truncate(coupe);
    QBuffer tampon(&octets);
    QVERIFY(tampon.open(QIODevice::ReadOnly));
    const Photos::TStructureHeif structure = Photos::StructureHeif(tampon);
    QCOMPARE(structure.Nature, nature);
    QCOMPARE(structure.Tuiles, qint64(tuiles));
    QCOMPARE(structure.Tuile, tuile);
}

void TstPhotos::hostiles_data()
{
    // Des fichiers faits pour coûter : chacun refusé (taille vide), ou montré dans ses bornes,
    // à sa taille et sur un écran de 160 × 90. Le temps et la mémoire de chacun : le banc
    // bench-hostiles.
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QSize>("entiere");
    QTest::addColumn<QSize>("ajustee");
    const QSize refusee;
    QTest::newRow("JPEG, 5 000 balayages répétés sur 4 096 × 4 096")
        << Hostile("bombe-balayages.jpg") << refusee << refusee;
    QTest::newRow("JPEG valide de 128 balayages")
        << Hostile("balayages-128.jpg") << refusee << refusee;
    QTest::newRow("JPEG valide de 84 balayages")
        << Hostile("balayages-84.jpg") << QSize(64, 48) << QSize(64, 48);
    QTest::newRow("JPEG coupé dans ses données, puis refermé")
        << Hostile("coupe-referme.jpg") << refusee << refusee;
    QTest::newRow("JPEG de 159 octets annonçant 32 767 × 4 096")
        << Hostile("menteur.jpg") << refusee << refusee;
    QTest::newRow("PNG, tEXt annonçant 2 Gio") << Hostile("bombe-texte.png") << refusee << refusee;
    QTest::newRow("PNG, zTXt annonçant 2 Gio") << Hostile("bombe-ztxt.png") << refusee << refusee;
    QTest::newRow("PNG, zTXt de 64 Kio qui donne 64 Mio")
        << Hostile("texte-geant.png") << QSize(16, 16) << QSize(16, 16);
    QTest::newRow("PNG, profil de couleurs annonçant 2 Gio")
        << Hostile("profil-geant.png") << QSize(16, 16) << QSize(16, 16);
    QTest::newRow("WebP, morceau inconnu de 4 Kio")
        << Hostile("bourre.webp") << QSize(16, 12) << QSize(16, 12);
    QTest::newRow("WebP, morceau inconnu annonçant 2 Gio")
        << Hostile("bourre-menteur.webp") << refusee << refusee;
    QTest::newRow("WebP animé, première image décalée")
        << Fixture("toile.webp") << QSize(16, 12) << QSize(16, 12);
    // Ajustée, l'image et sa toile ensemble passent ce qu'une lecture peut tenir.
    QTest::newRow("GIF, image de 4 300 × 4 300 décalée sur une toile de 4 400 × 4 400")
        << Hostile("toile-geante.gif") << QSize(4400, 4400) << refusee;
    QTest::newRow("AVIF de 8192 × 8192 en 4:4:4 de 12 bits")
        << Hostile("profond-444.avif") << QSize(8192, 8192) << QSize(90, 90);
}

void TstPhotos::hostiles()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QSize, entiere);
    QFETCH(QSize, ajustee);
    for (const auto &[mode, taille] :
         {std::pair{TousFormats, entiere}, std::pair{TousFormatsAjustes, ajustee}}) {
        if (!taille.isValid()) {
            QCOMPARE(MessageLeve(chemin, mode), Refus(chemin));
            continue;
        }
        const QImage image = LitImage(chemin, mode);
        QCOMPARE(image.size(), taille);
        if (chemin.endsWith("balayages-84.jpg"))
            COMPARE_PIXELS(image, QImage(QFile::decodeName(Hostile("attendu-balayages-84.png")))
                                      .convertToFormat(QImage::Format_RGB32));
    }
}

void TstPhotos::echeance_data()
{
    QTest::addColumn<QByteArray>("chemin");
    for (const char *nom : {"bon.jpg", "progressif.jpg", "bon.png", "bon.gif", "bon.webp",
                            "toile.webp", "bon.tif", "bon.heic", "bon.avif", "adobe.bmp"})
        QTest::newRow(nom) << Fixture(nom);
}

// Une échéance déjà passée : toute photo est refusée, comme abîmée ; celle par défaut laisse
// lire. (Qu'elle tombe au milieu d'un décodage, le banc bench-hostiles le montre.)
// La grille de 2 048 tuiles se décode sur les fils de libheif et de ses codecs : leur temps
// compte. Avec 2 s pour 128 Mi pixels, elle est refusée (il lui en faut quatre fois plus).
void TstPhotos::echeanceDesFils()
{
    const QByteArray chemin = Hostile("grille-partagee.heic");
    TLecture court = TousFormatsAjustes;
    court.Delai = std::chrono::seconds(2);
    QCOMPARE(MessageLeve(chemin, court), Refus(chemin));
}

void TstPhotos::echeance()
{
    QFETCH(QByteArray, chemin);
    TLecture sansDelai = TousFormats;
    sansDelai.Delai = std::chrono::milliseconds(0);
    QCOMPARE(MessageLeve(chemin, sansDelai), Refus(chemin));
    QVERIFY(!LitImage(chemin, TousFormats).isNull());
}

// Le décodeur JPEG voit l'échéance lui-même, entre deux balayages ou deux bandes de lignes,
// même quand le fichier se lit encore.
void TstPhotos::echeanceDuDecodeurJpeg()
{
    for (const char *nom : {"bon.jpg", "progressif.jpg", "grande.jpg"}) {
        const QByteArray octets = Contenu(Fixture(nom));
        QVERIFY(!LitOctets(octets).isNull());
        QVERIFY2(LitOctets(octets, {{}, Photos::TEcheance(std::chrono::nanoseconds(0))}).isNull(),
                 nom);
    }
}

void TstPhotos::sansLeModeSeulLeBitmap()
{
    QCOMPARE(MessageLeve(Fixture("bon.jpg"), {}), Refus(Fixture("bon.jpg")));
    QCOMPARE(MessageLeve(Fixture("bon.png"), {false, QSize(160, 90)}), Refus(Fixture("bon.png")));
    // Un bitmap se lit de même avec le mode, et sans ajustement il garde sa taille.
    COMPARE_PIXELS(LitImage(bac.Chemin("grand.bmp"), TousFormats),
                   LitImage(bac.Chemin("grand.bmp")));
}

void TstPhotos::ajusteALaLecture_data()
{
    // Écran de 160 × 90. attendue : la réduction d'ImageMagick (moyenne des surfaces),
    // ou, vide, l'image lue sans ajustement.
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QSize>("taille");
    QTest::addColumn<QString>("attendue");
    QTest::newRow("JPEG réduit au décodage")
        << Fixture("grande.jpg") << QSize(120, 90) << "attendu-grande-ajustee.png";
    QTest::newRow("JPEG progressif réduit au décodage")
        << Fixture("grande-progressive.jpg") << QSize(120, 90)
        << "attendu-grande-progressive-ajustee.png";
    QTest::newRow("JPEG tourné puis réduit") << Fixture("grande-orientation-6.jpg") << QSize(68, 90)
                                             << "attendu-grande-orientation-6-ajustee.png";
    QTest::newRow("WebP réduit au décodage")
        << Fixture("grande.webp") << QSize(120, 90) << "attendu-grande-webp-ajustee.png";
    QTest::newRow("bitmap") << bac.Chemin("grand.bmp") << QSize(120, 90) << QString();
    QTest::newRow("petite : intacte") << Fixture("bon.png") << QSize(16, 12) << QString();
}

void TstPhotos::ajusteALaLecture()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QSize, taille);
    QFETCH(QString, attendue);
    const QImage image = LitImage(chemin, TousFormatsAjustes);
    QCOMPARE(image.size(), taille);
    if (!attendue.isEmpty()) {
        // Le damier d'un pixel devient un gris uni ; sans moyenne, il tournerait au moiré.
        COMPARE_A_PEU_PRES(image, Reference(qPrintable(attendue)), 12, 1.5);
        return;
    }
    const QImage entiere = LitImage(chemin, TousFormats);
    if (entiere.size() == taille)
        COMPARE_PIXELS(image, entiere);
    else
        COMPARE_A_PEU_PRES(
            image, entiere.scaled(taille, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 0, 0.0);
}

// Une seule réduction après celle du décodeur, même aux côtés impairs : le JPEG de 401 × 301,
// décodé à moitié (200 × 150, la dernière colonne et la dernière ligne coupées), vaut alors
// celui aux côtés pairs.
void TstPhotos::ajusteEnUneSeulePasse()
{
    const double paire = Psnr(LitImage(Fixture("grande.jpg"), TousFormatsAjustes),
                              Reference("attendu-grande-ajustee.png"));
    const QImage image = LitImage(Fixture("impaire.jpg"), TousFormatsAjustes);
    QCOMPARE(image.size(), QSize(120, 90));
    const double impaire = Psnr(image, Reference("attendu-impaire-ajustee.png"));
    QVERIFY2(impaire >= paire - 1,
             qPrintable(QStringLiteral("%1 dB contre %2").arg(impaire).arg(paire)));
}

// 9000 × 8000 en 16 bits : 576 Mo décodés, sous la borne de 128 Mi pixels (8 octets chacun).
void TstPhotos::seizeBitsJusquaLaBorne()
{
    QTemporaryDir dossier;
    const QByteArray chemin = QFile::encodeName(dossier.filePath(QStringLiteral("grande.png")));
    QFile fichier(QFile::decodeName(chemin));
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    fichier.write(PngSeizeBits(9000, 8000, QRgba64::fromRgba64(0x8080, 0x2020, 0xE0E0, 0xFFFF),
                               QRgba64::fromRgba64(0x1010, 0xF0F0, 0x4040, 0xFFFF)));
    fichier.close();
    const QImage image = LitImage(chemin, TousFormatsAjustes);
    QCOMPARE(image.size(), QSize(101, 90));
    QCOMPARE(image.pixelColor(10, 45), QColor(0x80, 0x20, 0xE0));
    QCOMPARE(image.pixelColor(90, 45), QColor(0x10, 0xF0, 0x40));
}

// La photo suivante se lit sur un autre fil pendant que l'on montre celle-ci : plusieurs
// lectures à la fois donnent chacune ce que donne une lecture seule.
void TstPhotos::lecturesSimultanees()
{
    const QList<QByteArray> chemins{
        Fixture("adobe.jpg"),   Fixture("toile.webp"), Fixture("toile.gif"),
        Fixture("gamma-1.png"), Fixture("adobe.bmp"),  Fixture("alpha-masque.bmp"),
        Fixture("grande.jpg"),  Fixture("adobe.tif"),  Fixture("cmjn.jpg"),
        Fixture("grande.webp"), Fixture("bon.heic"),   Fixture("adobe.png")};
    QList<QImage> seules;
    for (const QByteArray &chemin : chemins)
        seules << LitImage(chemin, TousFormatsAjustes);
    std::vector<std::future<QList<QImage>>> fils;
    for (int f = 0; f < 4; ++f)
        fils.push_back(std::async(std::launch::async, [&chemins] {
            QList<QImage> lues;
            for (int tour = 0; tour < 5; ++tour)
                for (const QByteArray &chemin : chemins)
                    lues << LitImage(chemin, TousFormatsAjustes);
            return lues;
        }));
    for (auto &fil : fils) {
        const QList<QImage> lues = fil.get();
        for (qsizetype i = 0; i < lues.size(); ++i)
            COMPARE_PIXELS(lues[i], seules[i % seules.size()]);
    }
}

QTEST_GUILESS_MAIN(TstPhotos)
#include "tst_photos.moc"
