// Le mode photo : noms retenus, lecteurs choisis par la signature, lecture des formats de Qt,
// couleurs ramenées à sRGB, toiles et transparence, refus, orientation, ajustement.
#include "catalogue/catalogue.h"
#include "images/commun/ajustement.h"
#include "images/commun/toile.h"
#include "images/exif/zone.h"
#include "images/formats.h"
#include "images/heif/boites-heif.h"
#include "images/lecture.h"
#include "outils/bacasable.h"
#include "outils/images.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <jpeglib.h>
#include <mutex>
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

// Le format que la lecture choisit pour ces octets.
const Photos::TFormat *FormatDesOctets(const QByteArray &octets)
{
    const Exif::TMemoire memoire(octets);
    return Photos::FormatDe(Exif::TZone(memoire));
}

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
    const Photos::TFormat *format = FormatDesOctets(fichier.readAll());
    return format && fichier.seek(0) ? format->Lit(fichier, {}) : QImage();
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
    const Photos::TFormat *format = FormatDesOctets(octets);
    return format ? format->Lit(tampon, demande) : QImage();
}

// Vrai si le GIF donne sa première image entière (le lecteur de Qt dirait réussir sur un
// fichier tronqué et comblerait le manque).
bool GifComplet(const QByteArray &octets)
{
    return !LitOctets(octets).isNull();
}

// Un GIF de 1 × 1 (l'index 1 d'une table de deux couleurs), ce qui précède son image, puis
// son premier sous-bloc de données : effacer, 1, fin.
QByteArray GifUnPixel(const QByteArray &avant = {})
{
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xC8\x28\x28\x00\x00\x00", 19) + avant +
           QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4C\x01", 14);
}

// Tant de sous-blocs pleins (des codes nuls, ou un commentaire).
QByteArray SousBlocs(qsizetype octets)
{
    return (QByteArray(1, '\xFF') + QByteArray(255, '\0')).repeated(octets / 256);
}
// Un morceau de PNG, sa somme de contrôle comprise.
QByteArray MorceauPng(const char *nature, const QByteArray &donnees)
{
    QByteArray morceau(4, '\0');
    qToBigEndian(quint32(donnees.size()), morceau.data());
    morceau += QByteArray(nature, 4) + donnees;
    const uLong somme = crc32(0, reinterpret_cast<const Bytef *>(morceau.constData() + 4),
                              uInt(morceau.size() - 4));
    QByteArray fin(4, '\0');
    qToBigEndian(quint32(somme), fin.data());
    return morceau + fin;
}

// Un PNG valide de 256 × 256 en gris dont les données viennent un octet par morceau IDAT.
QByteArray PngEnMiettes()
{
    QByteArray entete(13, '\0');
    qToBigEndian(quint32(256), entete.data());
    qToBigEndian(quint32(256), entete.data() + 4);
    entete[8] = 8; // 8 bits, gris
    QByteArray brut;
    for (int y = 0; y < 256; ++y)
        brut += '\0' + QByteArray(256, char(y));
    QByteArray donnees(int(compressBound(uLong(brut.size()))), '\0');
    uLongf taille = uLongf(donnees.size());
    compress2(reinterpret_cast<Bytef *>(donnees.data()), &taille,
              reinterpret_cast<const Bytef *>(brut.constData()), uLong(brut.size()), 0);
    donnees.truncate(qsizetype(taille));
    QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + MorceauPng("IHDR", entete);
    for (const char octet : donnees)
        png += MorceauPng("IDAT", QByteArray(1, octet));
    return png + MorceauPng("IEND", {});
}

// Un fichier qui raccourcit pendant qu'on le lit : sa taille reste celle qu'il avait à
// l'ouverture, ses données s'arrêtent avant.
class TRaccourci : public QIODevice
{
public:
    TRaccourci(const QByteArray &octets, qint64 annoncee) : octets(octets), annoncee(annoncee)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return annoncee; }

protected:
    qint64 readData(char *donnees, qint64 n) override
    {
        const qint64 part = qBound<qint64>(0, octets.size() - pos(), n);
        std::memcpy(donnees, octets.constData() + pos(), size_t(part));
        return part;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray octets;
    const qint64 annoncee;
};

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

// Où commence le premier morceau de cette nature dans un PNG (sa longueur), -1 s'il n'y en a pas.
qsizetype PositionMorceau(const QByteArray &png, const char *nature)
{
    for (qsizetype p = 8; p + 8 <= png.size();
         p += 12 + qFromBigEndian<quint32>(png.constData() + p))
        if (png.mid(p + 4, 4) == nature)
            return p;
    return -1;
}

// Le morceau qui commence là, ses données changées par ce remplacement, sa somme refaite.
QByteArray Retouche(QByteArray png, qsizetype p, qsizetype dedans, const QByteArray &octets)
{
    const qsizetype longueur = qFromBigEndian<quint32>(png.constData() + p);
    png.replace(p + 8 + dedans, octets.size(), octets);
    const quint32 crc =
        crc32(0, reinterpret_cast<const Bytef *>(png.constData() + p + 4), uInt(4 + longueur));
    char somme[4];
    qToBigEndian(crc, somme);
    png.replace(p + 8 + longueur, 4, QByteArray(somme, 4));
    return png;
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

// La raison jointe au refus (ce que dit la sortie d'erreur du diaporama), vide sans refus.
QString RaisonLevee(const QByteArray &chemin, TLecture mode)
{
    try {
        LitImage(chemin, mode);
    } catch (const Plateforme::Erreur &e) {
        return e.Raison().isEmpty() ? QStringLiteral("(sans raison)") : e.Raison();
    }
    return {};
}

// Tout ce qui s'écrit pendant sa vie : la sortie d'erreur (descripteur 2, où écrivent libpng,
// libtiff, libjpeg de leur propre chef) et les messages de Qt, de tout fil.
class TBavardage
{
public:
    TBavardage()
    {
        fflush(stderr);
        sauvee = dup(2);
        fichier.open();
        dup2(fichier.handle(), 2);
        recueillis = {};
        precedent = qInstallMessageHandler(Recueille);
    }
    ~TBavardage() { Fin(); }
    // Ce qui a été dit, une fois fini.
    QByteArray Fin()
    {
        if (sauvee >= 0) {
            qInstallMessageHandler(precedent);
            fflush(stderr);
            dup2(sauvee, 2);
            close(sauvee);
            sauvee = -1;
            fichier.seek(0);
            dit = fichier.readAll();
            std::lock_guard verrou(garde);
            dit += recueillis;
        }
        return dit;
    }

private:
    static void Recueille(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        std::lock_guard verrou(garde);
        recueillis += message.toUtf8() + '\n';
    }

    static inline std::mutex garde;
    static inline QByteArray recueillis;
    QtMessageHandler precedent = nullptr;
    QTemporaryFile fichier;
    int sauvee = -1;
    QByteArray dit;
};

// Ce que disent les formules, par un autre chemin que celui du programme : la luminance
// d'un signal PQ (SMPTE ST 2084), celle d'un gris HLG sur l'écran nominal de BT.2100
// (1 000 cd/m², OOTF de γ = 1,2), le blanc de référence de BT.2408 (203 cd/m²), et la
// courbe que décrit docs/colour.md.
double LuminancePq(double signal)
{
    const double m1 = 0.1593017578125, m2 = 78.84375;
    const double c1 = 0.8359375, c2 = 18.8515625, c3 = 18.6875;
    const double p = std::pow(signal, 1 / m2);
    return 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
}

double LuminanceHlg(double signal)
{
    const double a = 0.17883277, b = 0.28466892, c = 0.55991073;
    const double scene =
        signal <= 0.5 ? signal * signal / 3 : (std::exp((signal - c) / a) + b) / 12;
    return 1000 * std::pow(scene, 1.2);
}

// La lumière relative au blanc de référence vers l'écran : telle quelle jusqu'à 0,8, puis
// l'arrondi de Reinhard étendu jusqu'au pic supposé de 1 000 cd/m² ; encodée en sRGB.
int SrgbMontre(double relative)
{
    const double genou = 0.8, w = (1000 / 203.0 - genou) / (1 - genou);
    const double u = (relative - genou) / (1 - genou);
    const double l = relative <= genou
                         ? relative
                         : std::min(1.0, genou + (1 - genou) * u * (1 + u / (w * w)) / (1 + u));
    const double e = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return int(std::lround(255 * e));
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
    void hdrVersSdr_data();
    void hdrVersSdr();
    void hdrHautesLumieres();
    void hdrGamme();
    void profilsParLcms_data();
    void profilsParLcms();
    void toiles_data();
    void toiles();
    void apngRetouches_data();
    void apngRetouches();
    void orientationExif();
    void refuseLesPhotosIllisibles_data();
    void refuseLesPhotosIllisibles();
    void bonnesPhotosSansBruit();
    void refuseToutJpegRaccourci_data();
    void refuseToutJpegRaccourci();
    void sortesDeTiff_data();
    void sortesDeTiff();
    void refuseToutTiffRaccourci_data();
    void refuseToutTiffRaccourci();
    void tiffRaccourciAuMilieuDUneBande();
    void segmentsJpeg_data();
    void segmentsJpeg();
    void cmjnSansYcck();
    void structures_data();
    void structures();
    void gifLuJusquaSonDernierPixel();
    void gifIndexHorsDeLaTable();
    void gifDebordeSaToile();
    void groupesDeHuffmanValides();
    void structuresHeif_data();
    void structuresHeif();
    void hostiles_data();
    void hostiles();
    void etiquettesCreuses_data();
    void etiquettesCreuses();
    void echeance_data();
    void echeance();
    void echeanceDesFils();
    void echeanceDuDecodeurJpeg();
    void sansLeModeSeulLeBitmap();
    void ajusteALaLecture_data();
    void ajusteALaLecture();
    void ajusteEnUneSeulePasse();
    void grilleTuileATuile_data();
    void grilleTuileATuile();
    void reductionEnBandes_data();
    void reductionEnBandes();
    void reduitLesPalettes_data();
    void reduitLesPalettes();
    void seizeBitsJusquaLaBorne();
    void lecturesSimultanees();
    void svgNeLitRienDAutre();
    void echeanceDuDessinSvg();
    void jxlCommeDjxl_data();
    void jxlCommeDjxl();
    void jxlAjusteParSaPasseBasse();
    void rawParSonApercu();
    void rawDematrice_data();
    void rawDematrice();
    void signaturesDesRaw_data();
    void signaturesDesRaw();

private:
    TBacASable bac;
};

void TstPhotos::initTestCase()
{
    bac.Dossier("X.JPG");
    QCOMPARE(mkfifo(bac.Chemin("tube.jpg").constData(), 0644), 0);
    bac.Bitmap("grand.bmp", {400, 300});
    // Les GIF de 1 × 1 suivis de 16 Mio de données sans fin, ou précédés d'un commentaire
    // aussi long.
    for (const auto &[nom, octets] :
         {std::pair{"lzw-sans-fin.gif", GifUnPixel() + SousBlocs(16 << 20)},
          std::pair{"commentaire-geant.gif", GifUnPixel("\x21\xFE" + SousBlocs(16 << 20) + '\0') +
                                                 QByteArray("\x00;", 2)}}) {
        QFile fichier(QFile::decodeName(bac.Chemin(nom)));
        QVERIFY(fichier.open(QIODevice::WriteOnly) && fichier.write(octets) == octets.size());
    }
    const QByteArray miettes = PngEnMiettes();
    QFile enMiettes(QFile::decodeName(bac.Chemin("miettes.png")));
    QVERIFY(enMiettes.open(QIODevice::WriteOnly) && enMiettes.write(miettes) == miettes.size());
    // Un JPEG d'un octet de plus que 1 Gio, fait d'un trou.
    QFile geant(QFile::decodeName(bac.Chemin("geant-fichier.jpg")));
    QVERIFY(geant.open(QIODevice::WriteOnly));
    geant.write(Contenu(Fixture("bon.jpg")));
    QVERIFY(geant.resize((qint64(1) << 30) + 1));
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
         {"a.jpg",  "B.JPG",  "c.jpeg", "D.JpEg", "e.png",   "f.PNG",  "g.gif",  "h.webp",
          "i.WEBP", "j.tif",  "k.tiff", "L.TIFF", "x.y.jpg", "m.heic", "N.HEIC", "o.heif",
          "p.avif", "Q.Avif", "r.jpe",  "S.JPE",  "t.jfif",  "U.JFIF", "v.apng", "W.APNG",
          "x.ico",  "Y.CUR",  "z.svg",  "a.jxl",  "B.JXL",   "c.dng",  "D.CR2",  "e.cr3",
          "f.nef",  "G.ARW",  "h.raf",  "i.orf",  "j.rw2",   "k.pef"})
        QTest::newRow(nom) << QByteArray(nom) << true;
    for (const char *nom :
         {"a.jpg.txt", "photo.jpgx", "jpg", "xjpg", "a.jp", "a.tifff", "a.pn", "a.bmp", "a.svgz",
          "a.jpg ", "a.hei", "xavif", "a.jfi", "xjfif", "a.apn", "xapng", "a.jpe.txt"})
        QTest::newRow(nom) << QByteArray(nom) << false;
}

void TstPhotos::nomsRetenus()
{
    QFETCH(QByteArray, nom);
    QFETCH(bool, photo);
    QCOMPARE(FinitParUne(nom, Photos::FinsDesPhotos()), photo);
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
    QTest::newRow("ICO") << Fixture("bon.ico") << QByteArray("ico");
    QTest::newRow("CUR") << Fixture("bon.cur") << QByteArray("ico");
    // Quatre octets d'en-tête ne font pas une icône : son répertoire doit mener à une image.
    QTest::newRow("en-tête d'ICO, puis des zéros") << Fixture("zeros-ico.ico") << QByteArray();
    QTest::newRow("SVG") << Fixture("bon.svg") << QByteArray("svg");
    QTest::newRow("JPEG XL, flux nu") << Fixture("bon.jxl") << QByteArray("jxl");
    // Un RAW fait comme un TIFF va à LibRaw, un TIFF reste au TIFF.
    QTest::newRow("CR2") << Fixture("canon.cr2") << QByteArray("raw");
    QTest::newRow("DNG") << Fixture("petite.dng") << QByteArray("raw");
    QTest::newRow("TIFF d'une mosaïque de capteur dans une sous-image")
        << Fixture("mosaique.tif") << QByteArray("raw");
    QTest::newRow("JPEG XL, conteneur") << Fixture("sans-perte.jxl") << QByteArray("jxl");
    QTest::newRow("XML dont la racine n'est pas <svg>") << Fixture("pas-svg.svg") << QByteArray();
    QTest::newRow("AVIF animé (avis)") << Fixture("anime.avif") << QByteArray("heif");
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
    const Photos::TFormat *lu = FormatDesOctets(Contenu(chemin));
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
    QTest::newRow("JPEG HDR à carte de gain (Ultra HDR) : son image SDR")
        << Fixture("carte-de-gain.jpg") << "attendu-jpg.png";
    QTest::newRow("PNG") << Fixture("bon.png") << "attendu-png.png";
    QTest::newRow("GIF animé : la première image") << Fixture("bon.gif") << "attendu-gif.png";
    QTest::newRow("GIF entrelacé, à table locale")
        << Fixture("entrelace.gif") << "attendu-entrelace-gif.png";
    QTest::newRow("WebP") << Fixture("bon.webp") << "attendu-webp.png";
    QTest::newRow("TIFF") << Fixture("bon.tif") << "attendu-tif.png";
    QTest::newRow("JPEG en CMJN (YCCK d'Adobe)") << Fixture("cmjn.jpg") << "attendu-cmjn.png";
    QTest::newRow("JPEG, orientation EXIF 6")
        << Fixture("orientation-6.jpg") << "attendu-orientation-6.png";
    // D'une autre nature entière que SHORT, qu'ImageMagick lit aussi : l'image d'attendue est
    // la même.
    QTest::newRow("JPEG, orientation EXIF 6 en LONG")
        << Fixture("orientation-6-long.jpg") << "attendu-orientation-6.png";
    QTest::newRow("JPEG, orientation EXIF 6 en LONG, Motorola")
        << Fixture("orientation-6-long-mm.jpg") << "attendu-orientation-6.png";
    QTest::newRow("JPEG, orientation EXIF 6 en BYTE")
        << Fixture("orientation-6-byte.jpg") << "attendu-orientation-6.png";
    QTest::newRow("TIFF, orientation 6")
        << Fixture("orientation-6.tif") << "attendu-orientation-6-tif.png";
    QTest::newRow("HEIC") << Fixture("bon.heic") << "attendu-heic.png";
    QTest::newRow("AVIF") << Fixture("bon.avif") << "attendu-avif.png";
    QTest::newRow("HEIC tourné d'un quart de tour (irot)")
        << Fixture("tournee.heic") << "attendu-tournee-heic.png";
    QTest::newRow("ICO : la plus grande de ses images, un PNG entre deux bitmaps")
        << Fixture("bon.ico") << "attendu-ico.png";
    QTest::newRow("SVG") << Fixture("bon.svg") << "attendu-svg.png";
    QTest::newRow("SVG portant une image PNG (data:)")
        << Fixture("image-portee.svg") << "attendu-svg.png";
    QTest::newRow("AVIF animé (avis) : son image principale")
        << Fixture("anime.avif") << "attendu-anime-avif.png";
    // Rendus par les plans du codec, convertis par nous.
    QTest::newRow("AVIF en 4:2:0 d'étendue réduite")
        << Fixture("limite-420.avif") << "attendu-limite-420-avif.png";
    QTest::newRow("AVIF en 4:2:2 de 10 bits")
        << Fixture("dix-bits-422.avif") << "attendu-dix-bits-422-avif.png";
    QTest::newRow("AVIF en gris") << Fixture("gris.avif") << "attendu-gris-avif.png";
    QTest::newRow("AVIF tourné d'un quart de tour (irot)")
        << Fixture("tournee.avif") << "attendu-tournee-avif.png";
    QTest::newRow("AVIF, une photo") << Fixture("grande.avif") << "attendu-grande-avif.png";
    QTest::newRow("HEIC d'un seul tenant, une photo")
        << Fixture("grande.heic") << "attendu-grande-heic.png";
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

void TstPhotos::hdrVersSdr_data()
{
    // Le blanc de référence de BT.2408 en primaires BT.2020 : luminance, celle du signal que
    // le fichier porte (le code de 10 bits sur 1 023) par les formules.
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<double>("luminance");
    QTest::addColumn<QSize>("cadre");
    const double pq = LuminancePq(594 / 1023.0), hlg = LuminanceHlg(767 / 1023.0);
    QTest::newRow("AVIF PQ") << Fixture("pq-blanc.avif") << pq << QSize();
    QTest::newRow("AVIF PQ, réduit (--fit)") << Fixture("pq-blanc.avif") << pq << QSize(40, 40);
    QTest::newRow("AVIF HLG") << Fixture("hlg-blanc.avif") << hlg << QSize();
    QTest::newRow("AVIF PQ retourné (imir)") << Fixture("pq-miroir.avif") << pq << QSize();
    QTest::newRow("AVIF PQ avec alpha, converti par libheif")
        << Fixture("pq-alpha.avif") << pq << QSize();
    QTest::newRow("HEIC PQ") << Fixture("pq-blanc.heic") << pq << QSize();
    QTest::newRow("HEIC HLG, réduit (--fit)") << Fixture("hlg-blanc.heic") << hlg << QSize(40, 40);
    // Le même signal sur 16 bits : ses couleurs décrites par libjxl, converties de même.
    QTest::newRow("JPEG XL PQ") << Fixture("pq-blanc.jxl") << pq << QSize();
    QTest::newRow("JPEG XL HLG, réduit (--fit)")
        << Fixture("hlg-blanc.jxl") << hlg << QSize(40, 40);
}

// Le blanc de référence vient près du blanc de l'écran (il montrait un gris de 148, le
// signal pris pour du sRGB), et du gris.
void TstPhotos::hdrVersSdr()
{
    QFETCH(QByteArray, chemin);
    QFETCH(double, luminance);
    QFETCH(QSize, cadre);
    QVERIFY2(qAbs(luminance - 203) < 1, qPrintable(QString::number(luminance)));
    const int attendu = SrgbMontre(luminance / 203);
    QVERIFY2(attendu >= 230, qPrintable(QString::number(attendu)));
    const QImage image = LitImage(chemin, {true, cadre});
    QCOMPARE(image.size(), Ajustement::TailleAjustee(QSize(64, 48), cadre));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            for (const int c : {qRed(p), qGreen(p), qBlue(p)})
                QVERIFY2(qAbs(c - attendu) <= 2 && c >= 230,
                         qPrintable(QStringLiteral("%1 en %2, %3 au lieu de %4")
                                        .arg(QColor(p).name())
                                        .arg(x)
                                        .arg(y)
                                        .arg(attendu)));
        }
}

// Un dégradé PQ du noir au signal plein, une colonne par pas de 4 codes : chaque colonne
// comme les formules le disent ; au-dessus du blanc de référence, un arrondi qui garde des
// niveaux distincts jusqu'au pic, et non un écrêtage.
void TstPhotos::hdrHautesLumieres()
{
    const QImage image = LitImage(Fixture("pq-degrade.avif"), TousFormats);
    QCOMPARE(image.size(), QSize(256, 16));
    int precedent = 0;
    QSet<int> hautes;
    for (int x = 0; x < 256; ++x) {
        const double relative = LuminancePq(qMin(1023, 4 * x) / 1023.0) / 203;
        const int montre = qGreen(image.pixel(x, 8)), attendu = SrgbMontre(relative);
        QVERIFY2(
            qAbs(montre - attendu) <= 2 && montre >= precedent - 1,
            qPrintable(
                QStringLiteral("colonne %1 : %2 au lieu de %3").arg(x).arg(montre).arg(attendu)));
        if (relative > 1 && relative < 1000 / 203.0)
            hautes.insert(montre);
        precedent = montre;
    }
    QVERIFY2(hautes.size() >= 8, qPrintable(QString::number(hautes.size())));
}

// Le vert pur de BT.2020 à 70 % du blanc de référence, hors de la gamme sRGB : ramené vers le
// gris de même luminance, il garde sa luminance et sa longueur d'onde dominante (sa direction
// depuis le blanc D65 dans le plan xy) ; écrêté canal par canal, il tournerait de 14° vers le
// vert de sRGB.
void TstPhotos::hdrGamme()
{
    const QRgb p = LitImage(Fixture("pq-vert.avif"), TousFormats).pixel(32, 24);
    const auto lineaire = [](int c) {
        const double e = c / 255.0;
        return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
    };
    const double r = lineaire(qRed(p)), v = lineaire(qGreen(p)), b = lineaire(qBlue(p));
    const double X = 0.4124 * r + 0.3576 * v + 0.1805 * b;
    const double Y = 0.2126 * r + 0.7152 * v + 0.0722 * b;
    const double Z = 0.0193 * r + 0.1192 * v + 0.9505 * b;
    const double x = X / (X + Y + Z), y = Y / (X + Y + Z);
    const double angle = std::atan2(y - 0.3290, x - 0.3127) * 180 / M_PI;
    const double attendu = std::atan2(0.797 - 0.3290, 0.170 - 0.3127) * 180 / M_PI;
    QVERIFY2(qAbs(angle - attendu) < 2, qPrintable(QStringLiteral("%1 : %2° au lieu de %3°")
                                                       .arg(QColor(p).name())
                                                       .arg(angle)
                                                       .arg(attendu)));
    // La luminance du vert de BT.2020 (0,6780) à 70 %.
    QVERIFY2(qAbs(Y - 0.7 * 0.6780) < 0.02, qPrintable(QString::number(Y)));
}

void TstPhotos::profilsParLcms_data()
{
    // Des profils que Qt ne lit pas, écrits par lcms2 : attendue, la conversion d'ImageMagick
    // par le même profil (lcms2 aussi, mais en 16 bits).
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QString>("attendue");
    QTest::newRow("JPEG en CMJN") << Fixture("cmjn-profil.jpg") << "attendu-cmjn-profil.png";
    QTest::newRow("TIFF en CMJN") << Fixture("cmjn-profil.tif") << "attendu-cmjn-profil-tif.png";
    QTest::newRow("JPEG, RVB fait de tables")
        << Fixture("adobe-tables.jpg") << "attendu-adobe-tables-jpg.png";
    QTest::newRow("PNG, RVB fait de tables")
        << Fixture("adobe-tables.png") << "attendu-adobe-tables-png.png";
}

void TstPhotos::profilsParLcms()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QString, attendue);
    const QImage reference = Reference(qPrintable(attendue));
    const QImage image = LitImage(chemin, TousFormats);
    QCOMPARE(image.size(), reference.size());
    // Sans le profil (le CMJN converti sans gestion des couleurs), l'écart se voit.
    const double brute = Psnr(PixelsBruts(chemin), reference), lue = Psnr(image, reference);
    QVERIFY2(brute < 30, qPrintable(QString::number(brute)));
    QVERIFY2(lue >= 40, qPrintable(QString::number(lue)));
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
    QTest::newRow("PNG animé, image par défaut hors de l'animation : sa première trame")
        << Fixture("toile.apng") << "attendu-toile-apng.png" << 0;
    QTest::newRow("PNG animé, image par défaut première trame")
        << Fixture("anime.apng") << "attendu-png.png" << 0;
    QTest::newRow("bitmap à masque d'alpha")
        << Fixture("alpha-masque.bmp") << "attendu-alpha-masque-bmp.png" << 1;
    QTest::newRow("bitmap de 32 bits, alpha sans masque")
        << Fixture("alpha-32bits.bmp") << "attendu-alpha-32bits-bmp.png" << 1;
    QTest::newRow("bitmap de 32 bits, alpha partout nul : opaque")
        << Fixture("alpha-nul.bmp") << "attendu-alpha-nul-bmp.png" << 0;
    QTest::newRow("ICO de 16 couleurs, son masque ET")
        << Fixture("masque.ico") << "attendu-masque-ico.png" << 0;
    QTest::newRow("CUR, le même") << Fixture("bon.cur") << "attendu-masque-ico.png" << 0;
    QTest::newRow("ICO de 32 bits, son alpha")
        << Fixture("alpha.ico") << "attendu-alpha-ico.png" << 1;
    QTest::newRow("SVG, un carré à demi transparent")
        << Fixture("transparente.svg") << "attendu-transparente-svg.png" << 1;
    // Le lecteur de Qt 6.4 en faisait des rayures de couleurs.
    QTest::newRow("PNG RVB de 16 bits à couleur transparente (tRNS)")
        << Fixture("cle-16.png") << "attendu-cle-16-png.png" << 1;
    QTest::newRow("le même entrelacé (Adam7)")
        << Fixture("cle-16-entrelacee.png") << "attendu-cle-16-entrelacee-png.png" << 1;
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

void TstPhotos::apngRetouches_data()
{
    // montree : la taille montrée, nulle pour un refus ; noire : l'image par défaut (noire)
    // montrée au lieu de la première trame.
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<QSize>("montree");
    QTest::addColumn<bool>("noire");
    const QByteArray apng = Contenu(Fixture("toile.apng"));
    const qsizetype fcTL = PositionMorceau(apng, "fcTL"), fdAT = PositionMorceau(apng, "fdAT");
    QVERIFY(fcTL > PositionMorceau(apng, "IDAT") && fdAT > fcTL);
    QTest::newRow("tel quel") << apng << QSize(16, 12) << false;
    QByteArray faux = apng;
    faux[fdAT + 14] = char(faux[fdAT + 14] ^ 0x55);
    const QSize refusee(0, 0);
    QTest::newRow("fdAT à la somme fausse") << faux << refusee << false;
    QTest::newRow("coupé dans la première trame") << apng.left(fdAT + 14) << refusee << false;
    QTest::newRow("première trame hors de la toile")
        << Retouche(apng, fcTL, 12, GrandBoutiste(9)) << QSize(16, 12) << true;
    QTest::newRow("première trame vide")
        << Retouche(apng, fcTL, 4, GrandBoutiste(0)) << QSize(16, 12) << true;
    QTest::newRow("sans acTL : un PNG")
        << Retouche(apng, PositionMorceau(apng, "acTL"), -4, "acTx") << QSize(16, 12) << true;
}

// La première trame ne se montre que vérifiée et dans sa toile ; sinon, l'image par défaut.
void TstPhotos::apngRetouches()
{
    QFETCH(QByteArray, octets);
    QFETCH(QSize, montree);
    QFETCH(bool, noire);
    const QImage image = LitOctets(octets);
    QCOMPARE(image.size(), montree);
    if (image.isNull())
        return;
    // Le coin haut gauche : hors de la première trame, transparent ; noir dans l'image par
    // défaut.
    QCOMPARE(image.pixelColor(0, 0), noire ? QColor(Qt::black) : QColor(Qt::transparent));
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
    QTest::addColumn<QString>("raison");
    const QString tronque = QStringLiteral("fichier tronqué");
    const QString format = QStringLiteral("format non pris en charge");
    const QString cote = QStringLiteral("plus de 32 767 pixels de côté");
    const QString pixels = QStringLiteral("plus de 128 Mi pixels");
    const QString vide = QStringLiteral("fichier vide");
    const QString abimee = QStringLiteral("image abîmée");
    const QString inaccessible = QStringLiteral("fichier inaccessible");
    QTest::newRow("JPEG tronqué") << Fixture("tronque.jpg") << true << tronque;
    QTest::newRow("GIF tronqué") << Fixture("tronque.gif") << true << tronque;
    QTest::newRow("PNG tronqué") << Fixture("tronque.png") << false << tronque;
    QTest::newRow("WebP tronqué") << Fixture("tronque.webp") << false << tronque;
    // libtiff, par le lecteur de Qt, lit au-delà de la fin par bouts : rien ne le distingue.
    QTest::newRow("TIFF tronqué") << Fixture("tronque.tif") << false << abimee;
    QTest::newRow("HEIC tronqué") << Fixture("tronque.heic") << false << tronque;
    QTest::newRow("JPEG XL tronqué") << Fixture("tronque.jxl") << false << tronque;
    // libjxl écrirait l'échec de son décodage sur la sortie d'erreur.
    QTest::newRow("JPEG XL abîmé") << Fixture("abime.jxl") << false << abimee;
    QTest::newRow("JPEG XL de 40 000 pixels de large") << Hostile("jxl-geant.jxl") << false << cote;
    // libheif refuse lui-même, à sa propre borne.
    QTest::newRow("HEIC annoncé de 40 000 × 30 000 pixels")
        << Fixture("geant.heic") << false << abimee;
    QTest::newRow("texte nommé .jpg") << Fixture("texte.jpg") << false << format;
    QTest::newRow("zéros nommés .jpg") << Fixture("rebut.jpg") << false << format;
    QTest::newRow("JPEG vide") << Fixture("vide.jpg") << false << vide;
    QTest::newRow("PNG vide") << Fixture("vide.png") << false << vide;
    QTest::newRow("PNG de 32 768 pixels de large") << Fixture("geant-cote.png") << true << cote;
    QTest::newRow("PNG de 16 384 × 8 193 pixels") << Fixture("geant-pixels.png") << true << pixels;
    QTest::newRow("JPEG annoncé de 40 000 pixels de large") << Fixture("geant.jpg") << true << cote;
    QTest::newRow("PNG à la somme de contrôle fausse")
        << Fixture("somme-fausse.png") << false << abimee;
    QTest::newRow("absent") << Fixture("absent.jpg") << false
                            << QStringLiteral("fichier introuvable");
    QTest::newRow("dossier") << bac.Chemin("X.JPG") << false << inaccessible;
    QTest::newRow("tube") << bac.Chemin("tube.jpg") << false << inaccessible;
    QTest::newRow("fichier de 1 Gio et un octet")
        << bac.Chemin("geant-fichier.jpg") << false << QStringLiteral("fichier de plus de 1 Gio");
}

void TstPhotos::refuseLesPhotosIllisibles()
{
    QFETCH(QByteArray, chemin);
    QFETCH(bool, qtDitReussir);
    QFETCH(QString, raison);
    if (qtDitReussir) {
        QImageReader seul(QFile::decodeName(chemin));
        seul.setAllocationLimit(0);
        // La taille d'abord : après read(), le lecteur n'en dit plus rien.
        const QSize annoncee = seul.size();
        QCOMPARE(seul.read().size(), annoncee);
    }
    for (const TLecture &mode : {TousFormats, TousFormatsAjustes}) {
        TBavardage bavardage;
        auto lecture = std::async(std::launch::async, [&] {
            return std::pair(MessageLeve(chemin, mode), RaisonLevee(chemin, mode));
        });
        if (lecture.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            Debloque(chemin);
            QFAIL("la lecture reste bloquée");
        }
        const auto [message, raisonLevee] = lecture.get();
        QCOMPARE(message, Refus(chemin));
        QCOMPARE(raisonLevee, raison);
        // Le refus se dit par sa raison, aucune bibliothèque ne parle.
        QCOMPARE(bavardage.Fin(), QByteArray());
    }
}

// Une bonne photo dont libpng dit quelque chose (un gAMA en double), ou dont Qt ne lit pas le
// profil, se montre sans un mot.
void TstPhotos::bonnesPhotosSansBruit()
{
    TBavardage bavardage;
    for (const char *nom : {"gamma-double.png", "profil-illisible.jpg", "bon.png", "bon.tif",
                            "bon.jpg", "bon.webp", "toile.apng"})
        QVERIFY2(!LitImage(Fixture(nom), TousFormats).isNull(), nom);
    QCOMPARE(bavardage.Fin(), QByteArray());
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

// Le lecteur de Qt comblait ce qui manque ; le nôtre voit qu'il manque un octet des données,
// où que le fichier s'arrête. Seul le marqueur de fin peut manquer : l'image est entière, et
// montrée telle quelle. Ce qui suit le marqueur de fin (bourrage d'un appareil photo) ne gêne
// pas.
void TstPhotos::refuseToutJpegRaccourci()
{
    QFETCH(QByteArray, chemin);
    const QByteArray octets = Contenu(chemin);
    const QImage entiere = LitOctets(octets);
    QVERIFY(!entiere.isNull());
    QVERIFY(octets.endsWith("\xFF\xD9"));
    for (qsizetype n = 0; n < octets.size() - 2; ++n)
        QVERIFY2(LitOctets(octets.left(n)).isNull(), QByteArray::number(n));
    for (qsizetype n = octets.size() - 2; n < octets.size(); ++n)
        COMPARE_PIXELS(LitOctets(octets.left(n)), entiere);
    QVERIFY(!LitOctets(octets + QByteArray(100, '\0')).isNull());
}

void TstPhotos::sortesDeTiff_data()
{
    // attendue : ce qu'ImageMagick lit du même fichier, posé sur la couleur de la fenêtre.
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QString>("attendue");
    QTest::addColumn<int>("maxPermis");
    const auto rangee = [](const char *nom, int maxPermis) {
        QTest::newRow(nom)
            << Fixture(nom)
            << QStringLiteral("attendu-%1.png").arg(QString::fromUtf8(nom).replace('.', '-'))
            << maxPermis;
    };
    rangee("palette.tif", 0);       // palette de 2 bits
    rangee("gris.tif", 0);          // deflate
    rangee("gris-inverse.tif", 0);  // le blanc à zéro
    rangee("gris-16.tif", 1);       // ramené à 8 bits à la lecture
    rangee("bilevel.tif", 0);       // 1 bit, CCITT groupe 4
    rangee("alpha.tif", 1);         // alpha non associé
    rangee("alpha-associe.tif", 1); // alpha associé
    rangee("cmjn.tif", 2);          // converti comme libtiff, sans profil
    rangee("seize-bits.tif", 1);    // deflate à prédicteur
    rangee("tuiles.tif", 0);        // tuiles de 64 × 64, coupées au bord
    rangee("plans.tif", 0);         // un plan par échantillon
    rangee("plans-16.tif", 1);
    rangee("jpeg.tif", 3);     // bande JPEG par libjpeg, tables à part
    rangee("pages.tif", 0);    // la première page seule
    rangee("tuiles-6.tif", 0); // tournée, tuile à tuile
    rangee("bandes-8.tif", 0); // tournée, bandes de 7 lignes
    rangee("plans-5.tif", 1);  // transposée, plans séparés de 16 bits
    rangee("gris-12.tif", 1);  // 12 bits serrés, lignes finies au milieu d'un octet
    rangee("couleurs-12.tif", 1);
    for (int n = 2; n <= 8; ++n)
        QTest::newRow(qPrintable(QStringLiteral("orientation %1").arg(n)))
            << Fixture(qPrintable(QStringLiteral("orientation-%1.tif").arg(n)))
            << QStringLiteral("attendu-orientation-%1-tif.png").arg(n) << 0;
}

void TstPhotos::sortesDeTiff()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QString, attendue);
    QFETCH(int, maxPermis);
    COMPARE_A_PEU_PRES(LitImage(chemin, SurFond), Reference(qPrintable(attendue)), maxPermis, 0.5);
    // Ajustée, l'image garde son orientation.
    const QImage ajustee = LitImage(chemin, {true, QSize(8, 8), Fond});
    const QSize entiere = Reference(qPrintable(attendue)).size();
    QCOMPARE(ajustee.size(), Ajustement::TailleAjustee(entiere, QSize(8, 8)));
}

void TstPhotos::refuseToutTiffRaccourci_data()
{
    QTest::addColumn<QByteArray>("chemin");
    for (const char *nom : {"bon.tif", "tuiles.tif", "plans.tif", "jpeg.tif", "bilevel.tif"})
        QTest::newRow(nom) << Fixture(nom);
}

// Coupé où que ce soit, avant ou pendant sa lecture, un TIFF est refusé : libtiff voit chaque
// lecture courte, sans rien écrire hors de ses tampons (scripts/fuzz-photos.sh le passe sous
// AddressSanitizer).
void TstPhotos::refuseToutTiffRaccourci()
{
    QFETCH(QByteArray, chemin);
    const QByteArray octets = Contenu(chemin);
    const QImage entiere = LitOctets(octets);
    QVERIFY(!entiere.isNull());
    // Un répertoire écrit en dernier finit par la position du suivant, nulle : sans elle,
    // l'image est entière.
    const qsizetype utiles = octets.size() - (octets.endsWith(QByteArray(4, '\0')) ? 4 : 0);
    for (qsizetype n = 0; n < utiles; ++n) {
        QVERIFY2(LitOctets(octets.left(n)).isNull(), QByteArray::number(n));
        // Coupé pendant la lecture : libtiff voit la lecture courte au milieu d'une bande ;
        // ce qui manque n'est jamais comblé (seules peuvent manquer des étiquettes qui ne
        // servent pas à l'image).
        TRaccourci raccourci(octets.left(n), octets.size());
        const QImage lue = Photos::FormatNomme("tiff")->Lit(raccourci, {});
        QVERIFY2(lue.isNull() || lue == entiere, QByteArray::number(n));
    }
}

// Le répertoire devant, les bandes derrière : le fichier, coupé au milieu de la cinquième
// pendant la lecture, donne à libtiff une lecture courte au milieu d'une bande (libtiff
// écrivait alors hors de son tampon quand la lecture rendait -1).
void TstPhotos::tiffRaccourciAuMilieuDUneBande()
{
    const QByteArray octets = Contenu(Hostile("tiff-coupe.tif"));
    for (const qint64 annoncee : {qint64(octets.size()) + 4096, qint64(1) << 20}) {
        TRaccourci raccourci(octets, annoncee);
        QVERIFY(Photos::FormatNomme("tiff")->Lit(raccourci, {}).isNull());
    }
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
    QTest::newRow("sans la fin") << jpeg.chopped(2) << true;
    QTest::newRow("sans le dernier octet de la fin") << jpeg.chopped(1) << true;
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
    // Des GIF réduits à leur squelette : 16 × 12 fois l'index 0, sans table de couleurs.
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<bool>("complet");
    const QByteArray ecran("GIF89a\x10\x00\x0C\x00\x00\x00\x00", 13);
    const QByteArray image("\x2C\x00\x00\x00\x00\x10\x00\x0C\x00\x00\x02", 11);
    const QByteArray donnees("\x0C\x84\x8F\xA9\xCB\xED\x0F\xA3\x9C\xB4\xDA\x6B\x0A\x00", 14);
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
    QTest::newRow("GIF, données trop courtes pour l'image")
        << ecran + image.left(7) + "\x0F" + image.mid(8) + donnees << false;
    QTest::newRow("GIF, code de fin avant le dernier pixel")
        << ecran + image + "\x02\x4C\x01\x00" << false;
    QTest::newRow("GIF, code au-delà de la table") << ecran + image + "\x02\x3C\x00\x00" << false;
    QTest::newRow("GIF, taille de code impossible")
        << ecran + image.chopped(1) + "\x0C" + donnees << false;
    QTest::newRow("GIF de 1 × 1, des données en trop") << GifUnPixel() + SousBlocs(1024) << true;
    QTest::newRow("GIF de 1 × 1, un commentaire avant l'image")
        << GifUnPixel("\x21\xFE" + SousBlocs(1024) + '\0') + QByteArray("\x00;", 2) << true;
}

void TstPhotos::structures()
{
    QFETCH(QByteArray, octets);
    QFETCH(bool, complet);
    QCOMPARE(GifComplet(octets), complet);
}

// Rien n'est lu au-delà du sous-bloc qui achève l'image, ni de l'octet qui le suit.
void TstPhotos::gifLuJusquaSonDernierPixel()
{
    QBuffer tampon;
    tampon.setData(GifUnPixel() + SousBlocs(4 << 20));
    tampon.open(QIODevice::ReadOnly);
    const QImage image = Photos::FormatNomme("gif")->Lit(tampon, {});
    QCOMPARE(image.size(), QSize(1, 1));
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
    QVERIFY2(tampon.pos() <= 128 * 1024, QByteArray::number(tampon.pos()));
}

// Sans table de couleurs, chaque index est hors de la table : la couleur de la fenêtre.
void TstPhotos::gifIndexHorsDeLaTable()
{
    const QByteArray gif =
        QByteArray("GIF89a\x10\x00\x0C\x00\x00\x00\x00\x2C\x00\x00\x00\x00\x10\x00\x0C\x00\x00\x02"
                   "\x0C\x84\x8F\xA9\xCB\xED\x0F\xA3\x9C\xB4\xDA\x6B\x0A\x00;",
                   39);
    QTemporaryDir dossier;
    const QByteArray chemin = QFile::encodeName(dossier.filePath(QStringLiteral("hors.gif")));
    QFile fichier(QFile::decodeName(chemin));
    QVERIFY(fichier.open(QIODevice::WriteOnly) && fichier.write(gif) == gif.size());
    fichier.close();
    const QImage image = LitImage(chemin, SurFond);
    QCOMPARE(image.size(), QSize(16, 12));
    QCOMPARE(image.pixelColor(0, 0), Fond);
    QCOMPARE(image.pixelColor(15, 11), Fond);
}

// Une image de 16 × 12 en (10, 8) sur une toile de 16 × 12 : seul son coin haut gauche
// paraît, ce qui déborde est passé.
void TstPhotos::gifDebordeSaToile()
{
    const QByteArray gif =
        QByteArray("GIF89a\x10\x00\x0C\x00\x80\x00\x00\xFF\x00\x00\x00\x00\xFF"
                   "\x2C\x0A\x00\x08\x00\x10\x00\x0C\x00\x00\x02",
                   30) +
        QByteArray("\x0C\x84\x8F\xA9\xCB\xED\x0F\xA3\x9C\xB4\xDA\x6B\x0A\x00;", 15);
    QTemporaryDir dossier;
    const QByteArray chemin = QFile::encodeName(dossier.filePath(QStringLiteral("deborde.gif")));
    QFile fichier(QFile::decodeName(chemin));
    QVERIFY(fichier.open(QIODevice::WriteOnly) && fichier.write(gif) == gif.size());
    fichier.close();
    const QImage image = LitImage(chemin, SurFond);
    QCOMPARE(image.size(), QSize(16, 12));
    for (const QPoint p : {QPoint(10, 8), QPoint(15, 11), QPoint(15, 8), QPoint(10, 11)})
        QCOMPARE(image.pixelColor(p), QColor(Qt::red));
    for (const QPoint p : {QPoint(0, 0), QPoint(9, 8), QPoint(10, 7), QPoint(9, 11)})
        QCOMPARE(image.pixelColor(p), Fond);
}

// Les WebP à groupes de Huffman des essais sont valides : le lecteur WebP de Qt (libwebp) les
// décode ; quand la lecture les refuse, c'est sa borne.
void TstPhotos::groupesDeHuffmanValides()
{
    for (const char *nom : {"groupes-12544.webp", "groupes-4.webp"}) {
        QImageReader autre(QFile::decodeName(Hostile(nom)), "webp");
        const QImage image = autre.read();
        QVERIFY2(!image.isNull(), qPrintable(autre.errorString()));
        QCOMPARE(image.width(), image.height());
    }
}

void TstPhotos::structuresHeif_data()
{
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QByteArray>("nature");
    QTest::addColumn<int>("tuiles");
    QTest::addColumn<QSize>("tuile");
    QTest::addColumn<int>("coupe"); // les octets gardés du fichier ; 0 : tous
    // Lue tuile à tuile : colonnes × rangées, et la taille de l'image ; nulle, elle se lit entière.
    QTest::addColumn<QSize>("disposition");
    QTest::addColumn<QSize>("sortie");
    // Ceux d'ImageMagick (par libheif) sont des grilles d'une tuile, arrondie à 64 × 64.
    QTest::newRow("HEIC") << Fixture("bon.heic") << QByteArray("grid") << 1 << QSize(64, 64) << 0
                          << QSize(1, 1) << QSize(64, 48);
    QTest::newRow("AVIF") << Fixture("bon.avif") << QByteArray("av01") << 0 << QSize() << 0
                          << QSize(0, 0) << QSize();
    QTest::newRow("grille de 2 048 tuiles")
        << Hostile("grille-partagee.heic") << QByteArray("grid") << 2048 << QSize(256, 256) << 0
        << QSize(64, 32) << QSize(16384, 8192);
    QTest::newRow("grille de 3 × 2 tuiles, coupée à droite et en bas")
        << Fixture("grille.heic") << QByteArray("grid") << 6 << QSize(64, 64) << 0 << QSize(3, 2)
        << QSize(180, 100);
    QTest::newRow("HEIC tronqué dans ses données")
        << Fixture("tronque.heic") << QByteArray("grid") << 1 << QSize(64, 64) << 0 << QSize(1, 1)
        << QSize(64, 48);
    // Les boîtes d'une grille, sans la suite du fichier.
    QTest::newRow("grille coupée dans ses boîtes")
        << Hostile("grille-partagee.heic") << QByteArray() << 0 << QSize() << 40000 << QSize(0, 0)
        << QSize();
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
    const Photos::TGrilleHeif grille = structure.Grille.value_or(Photos::TGrilleHeif());
    QTEST(QSize(grille.Colonnes, grille.Rangees), "disposition");
    QTEST(grille.Sortie, "sortie");
    QCOMPARE(grille.Tuiles.size(), structure.Grille ? tuiles : 0);
    // Chaque octet à dévoiler est celui des drapeaux d'une tuile, qui la cache.
    for (const qint64 drapeau : grille.Drapeaux)
        QVERIFY(octets.at(drapeau) & 1);
}

void TstPhotos::hostiles_data()
{
    // Des fichiers faits pour coûter : chacun refusé (taille vide), ou montré dans ses bornes,
    // à sa taille et sur un écran de 160 × 90. Le temps et la mémoire de chacun : le banc
    // bench-hostiles.
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QSize>("entiere");
    QTest::addColumn<QSize>("ajustee");
    QTest::addColumn<QString>("raison"); // d'un refus
    const QSize refusee;
    const QString abimee = QStringLiteral("image abîmée");
    const QString tronque = QStringLiteral("fichier tronqué");
    QTest::newRow("JPEG, 5 000 balayages répétés sur 4 096 × 4 096")
        << Hostile("bombe-balayages.jpg") << refusee << refusee << abimee;
    QTest::newRow("JPEG valide de 128 balayages")
        << Hostile("balayages-128.jpg") << refusee << refusee << abimee;
    QTest::newRow("JPEG valide de 84 balayages")
        << Hostile("balayages-84.jpg") << QSize(64, 48) << QSize(64, 48) << QString();
    QTest::newRow("JPEG coupé dans ses données, puis refermé")
        << Hostile("coupe-referme.jpg") << refusee << refusee << abimee;
    QTest::newRow("JPEG de 159 octets annonçant 32 767 × 4 096")
        << Hostile("menteur.jpg") << refusee << refusee << abimee;
    // Rien de ce que le fichier n'a : ni la couleur d'un JPEG refermé avant son balayage, ni
    // les bandes ou les tuiles qu'un TIFF ne nomme pas, ni la fin d'une tranche HEVC.
    QTest::newRow("JPEG en trois balayages, refermé après le premier")
        << Hostile("sans-couleur.jpg") << refusee << refusee << tronque;
    QTest::newRow("PNG, tEXt annonçant 2 Gio")
        << Hostile("bombe-texte.png") << refusee << refusee << tronque;
    QTest::newRow("PNG, zTXt annonçant 2 Gio")
        << Hostile("bombe-ztxt.png") << refusee << refusee << tronque;
    QTest::newRow("PNG, zTXt de 64 Kio qui donne 64 Mio")
        << Hostile("texte-geant.png") << QSize(16, 16) << QSize(16, 16) << QString();
    QTest::newRow("PNG, profil de couleurs annonçant 2 Gio")
        << Hostile("profil-geant.png") << QSize(16, 16) << QSize(16, 16) << QString();
    QTest::newRow("WebP, morceau inconnu de 4 Kio")
        << Hostile("bourre.webp") << QSize(16, 12) << QSize(16, 12) << QString();
    QTest::newRow("WebP, morceau inconnu annonçant 2 Gio")
        << Hostile("bourre-menteur.webp") << refusee << refusee << tronque;
    QTest::newRow("WebP animé, première image décalée")
        << Fixture("toile.webp") << QSize(16, 12) << QSize(16, 12) << QString();
    // Ajustée, la toile n'est jamais faite : l'image seule, et la sortie.
    QTest::newRow("GIF, image de 4 300 × 4 300 décalée sur une toile de 4 400 × 4 400")
        << Hostile("toile-geante.gif") << QSize(4400, 4400) << QSize(90, 90) << QString();
    // Lus jusqu'à leur dernier pixel, le reste jamais.
    QTest::newRow("GIF de 1 × 1 suivi de 16 Mio de données LZW, sans fin")
        << bac.Chemin("lzw-sans-fin.gif") << QSize(1, 1) << QSize(1, 1) << QString();
    // Valide, mais un morceau par octet de données : ce qu'aucun encodeur n'écrit.
    QTest::newRow("PNG de 256², un octet par morceau IDAT")
        << bac.Chemin("miettes.png") << refusee << refusee << abimee;
    QTest::newRow("GIF de 1 × 1 après un commentaire de 16 Mio")
        << bac.Chemin("commentaire-geant.gif") << QSize(1, 1) << QSize(1, 1) << QString();
    // Les tables de Huffman de 12 544 groupes passent ce qu'une lecture de 448² peut tenir.
    QTest::newRow("WebP sans perte de 448², 12 544 groupes de Huffman")
        << Hostile("groupes-12544.webp") << refusee << refusee
        << QStringLiteral("demande trop de mémoire");
    QTest::newRow("WebP sans perte de 1024², 4 groupes de Huffman")
        << Hostile("groupes-4.webp") << QSize(1024, 1024) << QSize(90, 90) << QString();
    QTest::newRow("TIFF, bande JPEG de 128 balayages")
        << Hostile("tiff-balayages-128.tif") << refusee << refusee << abimee;
    QTest::newRow("TIFF, bande JPEG de 84 balayages")
        << Hostile("tiff-balayages-84.tif") << QSize(64, 48) << QSize(64, 48) << QString();
    QTest::newRow("TIFF, bande JPEG en YCbCr")
        << Hostile("tiff-jpeg-ycbcr.tif") << QSize(16, 12) << QSize(16, 12) << QString();
    QTest::newRow("TIFF coupé au milieu d'une bande, répertoire devant")
        << Hostile("tiff-coupe.tif") << refusee << refusee << tronque;
    QTest::newRow("TIFF, description annoncée de 1 Gio, 16 octets présents")
        << Hostile("tiff-menteur.tif") << refusee << refusee << tronque;
    QTest::newRow("TIFF de 16 bandes, une seule nommée")
        << Hostile("tiff-bandes-absentes.tif") << refusee << refusee << tronque;
    QTest::newRow("TIFF de 4 tuiles, une seule nommée")
        << Hostile("tiff-tuiles-absentes.tif") << refusee << refusee << tronque;
    QTest::newRow("HEIC, tranche de la tuile coupée, longueurs récrites")
        << Hostile("tuile-coupee.heic") << refusee << refusee << abimee;
    QTest::newRow("AVIF de 8192 × 8192 en 4:4:4 de 12 bits")
        << Hostile("profond-444.avif") << QSize(8192, 8192) << QSize(90, 90) << QString();
    QTest::newRow("ICO dont le bitmap annonce 40 000 pixels de large")
        << Hostile("ico-geant.ico") << refusee << refusee
        << QStringLiteral("plus de 32 767 pixels de côté");
    QTest::newRow("ICO coupé dans sa dernière image")
        << Hostile("ico-coupe.ico") << refusee << refusee << tronque;
    // LibRaw refuse lui-même un capteur de plus de 64 000 photosites de côté.
    QTest::newRow("CR2 annonçant un capteur de 65 535 × 65 535")
        << Hostile("cr2-geant.cr2") << refusee << refusee << abimee;
    QTest::newRow("CR2 coupé dans son capteur")
        << Hostile("cr2-coupe.cr2") << refusee << refusee << tronque;
    // Refusés avant que Qt SVG les dessine : ce que font leurs <use>, ou leur profondeur.
    const QString long_ = QStringLiteral("lecture trop longue");
    QTest::newRow("SVG, dix <use> de dix <use> sur dix niveaux")
        << Hostile("bombe-use.svg") << refusee << refusee << long_;
    QTest::newRow("SVG, un <use> qui se contient")
        << Hostile("use-cycle.svg") << refusee << refusee << long_;
    QTest::newRow("SVG, mille groupes emboîtés")
        << Hostile("svg-profond.svg") << refusee << refusee << long_;
    // Dessiné à la taille où il se montre : avec --fit, celle de l'écran.
    QTest::newRow("SVG annonçant 100 000 × 50 000 pixels")
        << Hostile("svg-geant.svg") << refusee << QSize(160, 80)
        << QStringLiteral("plus de 32 767 pixels de côté");
}

void TstPhotos::hostiles()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QSize, entiere);
    QFETCH(QSize, ajustee);
    QFETCH(QString, raison);
    for (const auto &[mode, taille] :
         {std::pair{TousFormats, entiere}, std::pair{TousFormatsAjustes, ajustee}}) {
        if (!taille.isValid()) {
            QCOMPARE(MessageLeve(chemin, mode), Refus(chemin));
            QCOMPARE(RaisonLevee(chemin, mode), raison);
            continue;
        }
        const QImage image = LitImage(chemin, mode);
        QCOMPARE(image.size(), taille);
        if (chemin.endsWith("balayages-84.jpg") || chemin.endsWith("balayages-84.tif"))
            COMPARE_PIXELS(image, QImage(QFile::decodeName(Hostile("attendu-balayages-84.png")))
                                      .convertToFormat(QImage::Format_RGB32));
    }
}

void TstPhotos::etiquettesCreuses_data()
{
    QTest::addColumn<quint16>("etiquette");
    QTest::addColumn<quint16>("type");
    QTest::newRow("profil ICC") << quint16(34675) << quint16(7);
    QTest::newRow("XMP") << quint16(700) << quint16(1);
    QTest::newRow("description") << quint16(270) << quint16(2);
}

// Un TIFF de 16 × 16 dont une étiquette de 512 Mio est un trou du fichier, fait ici, creux
// sur le disque : libtiff la lirait en entier, le parcours du répertoire la refuse d'abord.
void TstPhotos::etiquettesCreuses()
{
    QFETCH(quint16, etiquette);
    QFETCH(quint16, type);
    QByteArray octets = Contenu(Hostile("tiff-menteur.tif"));
    const qsizetype entrees = qFromLittleEndian<quint16>(octets.constData() + 8);
    quint32 position = 0;
    for (qsizetype i = 0; i < entrees; ++i) {
        char *e = octets.data() + 10 + 12 * i;
        if (qFromLittleEndian<quint16>(e) != 270)
            continue;
        qToLittleEndian<quint16>(etiquette, e);
        qToLittleEndian<quint16>(type, e + 2);
        qToLittleEndian<quint32>(512u << 20, e + 4);
        position = qFromLittleEndian<quint32>(e + 8);
    }
    QVERIFY(position > 0);
    QTemporaryDir dossier;
    const QString nom = dossier.filePath(QStringLiteral("creux.tif"));
    QFile fichier(nom);
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    fichier.write(octets);
    QVERIFY(fichier.resize(qint64(position) + (512 << 20)));
    fichier.close();
    QCOMPARE(MessageLeve(QFile::encodeName(nom), TousFormats), Refus(QFile::encodeName(nom)));
}

void TstPhotos::echeance_data()
{
    QTest::addColumn<QByteArray>("chemin");
    for (const char *nom :
         {"bon.jpg", "progressif.jpg", "bon.png", "bon.gif", "bon.webp", "toile.webp", "bon.tif",
          "bon.heic", "bon.avif", "adobe.bmp", "bon.ico", "masque.ico", "bon.svg", "bon.jxl",
          "sans-perte.jxl", "canon.cr2", "petite.cr2", "petite.dng"})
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
    QCOMPARE(RaisonLevee(chemin, sansDelai), QStringLiteral("lecture trop longue"));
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
    QTest::newRow("AVIF réduit depuis les plans du codec")
        << Fixture("grande.avif") << QSize(120, 90) << "attendu-grande-avif-ajustee.png";
    QTest::newRow("HEIC d'un seul tenant réduit depuis les plans du codec")
        << Fixture("grande.heic") << QSize(120, 90) << "attendu-grande-heic-ajustee.png";
    QTest::newRow("SVG dessiné à la taille de l'écran")
        << Fixture("grande.svg") << QSize(120, 90) << "attendu-grande-svg-ajustee.png";
    QTest::newRow("JPEG sans son marqueur de fin")
        << Fixture("sans-fin.jpg") << QSize(120, 90) << "attendu-grande-ajustee.png";
    QTest::newRow("JPEG progressif sans son marqueur de fin")
        << Fixture("sans-fin-progressive.jpg") << QSize(120, 90)
        << "attendu-grande-progressive-ajustee.png";
    // Les couleurs de la palette mêlées, et le noir et blanc d'une page réduit en gris.
    QTest::newRow("PNG à palette")
        << Fixture("palette.png") << QSize(120, 90) << "attendu-palette-ajustee.png";
    QTest::newRow("page en PNG de 1 bit")
        << Fixture("page-1bit.png") << QSize(120, 90) << "attendu-page-1bit-ajustee.png";
    // Un PNG en couleurs réduit au fil de ses lignes ; entrelacé, décodé entier puis réduit
    // (Qt 6.4 réduisait un alpha de 16 bits presque en transparence).
    QTest::newRow("PNG RVB réduit au fil des lignes")
        << Fixture("grande.png") << QSize(120, 90) << "attendu-grande-png-ajustee.png";
    QTest::newRow("PNG RVBA de 16 bits réduit au fil des lignes")
        << Fixture("alpha-16.png") << QSize(120, 90) << "attendu-alpha-16-ajustee.png";
    QTest::newRow("le même entrelacé, réduit entier")
        << Fixture("alpha-16-entrelacee.png") << QSize(120, 90) << "attendu-alpha-16-ajustee.png";
    QTest::newRow("page en TIFF de fax G4")
        << Fixture("page-g4.tif") << QSize(120, 90) << "attendu-page-1bit-ajustee.png";
    // Réduite sans que sa toile soit faite : le transparent autour et dedans pris au fond.
    QTest::newRow("GIF entrelacé décalé sur sa toile")
        << Fixture("toile-entrelacee.gif") << QSize(135, 90)
        << "attendu-toile-entrelacee-ajustee.png";
    QTest::newRow("HEIC, grille de 3 × 2 tuiles coupée, lue tuile à tuile")
        << Fixture("grille.heic") << QSize(160, 89) << "attendu-grille-heic-ajustee.png";
    QTest::newRow("HEIC, la même grille tournée d'un quart de tour")
        << Fixture("grille-tournee.heic") << QSize(50, 90)
        << "attendu-grille-tournee-heic-ajustee.png";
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

void TstPhotos::grilleTuileATuile_data()
{
    QTest::addColumn<QByteArray>("chemin");
    QTest::newRow("3 × 2 tuiles, coupée") << Fixture("grille.heic");
    QTest::newRow("tournée") << Fixture("grille-tournee.heic");
}

// Réduite tuile à tuile, la grille vaut au pixel près la moyenne des surfaces de l'image
// entière que décode libheif : chaque tuile à sa place, coupée au bord, la rotation après.
void TstPhotos::grilleTuileATuile()
{
    QFETCH(QByteArray, chemin);
    const QImage entiere = LitImage(chemin, TousFormats).convertToFormat(QImage::Format_RGB888);
    const QImage ajustee = LitImage(chemin, TousFormatsAjustes);
    QCOMPARE(ajustee.size(), Ajustement::TailleAjustee(entiere.size(), QSize(160, 90)));
    Ajustement::TReductionEnMorceaux reduction(entiere.size(), ajustee.size());
    reduction.Ajoute(entiere.constBits(), entiere.bytesPerLine(), entiere.rect());
    COMPARE_PIXELS(ajustee, reduction.Image());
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

void TstPhotos::reductionEnBandes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("taille");
    QTest::newRow("rapport qui ne tombe pas juste") << QSize(301, 203) << QSize(97, 61);
    QTest::newRow("une ligne de sortie") << QSize(1000, 37) << QSize(10, 1);
    QTest::newRow("de moitié : aucune ligne partagée") << QSize(64, 400) << QSize(32, 200);
    QTest::newRow("une ligne de moins") << QSize(50, 129) << QSize(50, 128);
}

// Réduite au fil de ses lignes, bande après bande sur les fils du réservoir, une image vaut au
// pixel près la moyenne des surfaces de l'image entière.
void TstPhotos::reductionEnBandes()
{
    QFETCH(QSize, source);
    QFETCH(QSize, taille);
    QImage image(source, QImage::Format_RGB888);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 91) & 255, (x * y) & 255, (x ^ y) & 255));
    Ajustement::TReductionEnBandes bandes(source, taille,
                                          Ajustement::TReductionEnBandes::TPixels::Rvb8);
    QVERIFY(bandes.Valide());
    for (int y = 0; y < source.height(); ++y) {
        std::memcpy(bandes.Ligne(), image.constScanLine(y), size_t(source.width()) * 3);
        bandes.Ecrite();
    }
    Ajustement::TReductionEnMorceaux entiere(source, taille);
    entiere.Ajoute(image.constBits(), image.bytesPerLine(), image.rect());
    COMPARE_PIXELS(bandes.Image(), entiere.Image());
}

void TstPhotos::reduitLesPalettes_data()
{
    // Un bruit de palette (le pire cas : chaque pixel diffère de ses voisins), réduit d'un
    // rapport qui ne tombe pas juste.
    QTest::addColumn<QImage>("image");
    QImage indexee(301, 203, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, (i * 7) & 255);
    indexee.setColorTable(table);
    for (int y = 0; y < indexee.height(); ++y)
        for (int x = 0; x < indexee.width(); ++x)
            indexee.setPixel(x, y, uint((x * 37 + y * 91 + x * y) & 255));
    QTest::newRow("8 bits") << indexee;
    QImage transparente = indexee;
    table[3] = qRgba(0, 0, 0, 0);
    table[200] = qRgba(40, 200, 10, 128);
    transparente.setColorTable(table);
    QTest::newRow("8 bits, couleurs transparentes") << transparente;
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_MonoLSB}) {
        QImage page(301, 203, format);
        page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                page.setPixel(x, y, uint(((x / 3) ^ (y / 2) ^ (x * y)) & 1));
        QTest::newRow(format == QImage::Format_Mono ? "1 bit" : "1 bit, bits de poids faible")
            << page;
    }
}

// Une image à palette réduite vaut la même réduite en 32 bits par Qt (moyenne des surfaces),
// à l'arrondi près ; sans cela, Qt en garde un pixel sur tant.
void TstPhotos::reduitLesPalettes()
{
    QFETCH(QImage, image);
    const QSize taille(97, 61);
    const QImage reduite = Ajustement::Reduit(image, taille);
    QCOMPARE(reduite.size(), taille);
    QCOMPARE(reduite.hasAlphaChannel(), image.hasAlphaChannel());
    const QImage attendue = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                .scaled(taille, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    COMPARE_A_PEU_PRES(Photos::SurFond(reduite, Fond), Photos::SurFond(attendue, Fond), 2, 1.0);
    const QImage qt = image.scaled(taille, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY(Psnr(Photos::SurFond(qt, Fond), Photos::SurFond(attendue, Fond)) < 30);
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
        Fixture("adobe.jpg"),       Fixture("toile.webp"),       Fixture("toile.gif"),
        Fixture("gamma-1.png"),     Fixture("adobe.bmp"),        Fixture("alpha-masque.bmp"),
        Fixture("grande.jpg"),      Fixture("adobe.tif"),        Fixture("cmjn.jpg"),
        Fixture("grande.webp"),     Fixture("bon.heic"),         Fixture("adobe.png"),
        Fixture("cmjn-profil.jpg"), Fixture("adobe-tables.png"), Fixture("palette.png")};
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

// Qt SVG lirait tout fichier qu'une <image> nomme : relatif au dossier courant, absolu, un tube
// dont l'ouverture bloquerait, ou nommé par un SVG qu'une autre porte (data:). Rien de cela ne
// s'ouvre : la lecture finit, et rien du rouge de l'image nommée n'est dessiné.
void TstPhotos::svgNeLitRienDAutre()
{
    QTemporaryDir dossier;
    const QString rouge = dossier.filePath(QStringLiteral("rouge.png"));
    QImage plein(8, 8, QImage::Format_RGB32);
    plein.fill(Qt::red);
    QVERIFY(plein.save(rouge));
    const QByteArray tube = QFile::encodeName(dossier.filePath(QStringLiteral("tube.png")));
    QCOMPARE(mkfifo(tube.constData(), 0644), 0);
    const auto image = [](int x, const QString &href, const char *attribut = "xlink:href") {
        return QStringLiteral("<image x=\"%1\" width=\"8\" height=\"8\" %2=\"%3\"/>")
            .arg(x)
            .arg(QLatin1StringView(attribut), href);
    };
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                       "xmlns:xlink=\"http://www.w3.org/1999/xlink\" ");
    const QString imbrique = svg + QStringLiteral("width=\"8\" height=\"8\">") + image(0, rouge) +
                             QStringLiteral("</svg>");
    const QString document =
        svg + QStringLiteral("width=\"64\" height=\"8\">") + image(0, QStringLiteral("rouge.png")) +
        image(8, rouge) + image(16, QStringLiteral("file://") + rouge) + image(24, rouge, "href") +
        image(32, QFile::decodeName(tube)) +
        image(40, QStringLiteral("data:image/svg+xml;base64,") +
                      QString::fromLatin1(imbrique.toUtf8().toBase64())) +
        image(48, QStringLiteral("database,") + rouge) + QStringLiteral("</svg>");
    const QByteArray chemin = QFile::encodeName(dossier.filePath(QStringLiteral("externe.svg")));
    QFile fichier(QFile::decodeName(chemin));
    QVERIFY(fichier.open(QIODevice::WriteOnly) && fichier.write(document.toUtf8()) > 0);
    fichier.close();
    const QString courant = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dossier.path()));
    auto lecture = std::async(std::launch::async, [&] { return LitImage(chemin, SurFond); });
    const bool finie = lecture.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    QDir::setCurrent(courant);
    if (!finie) {
        Debloque(tube);
        QFAIL("la lecture a ouvert le tube");
    }
    const QImage lue = lecture.get();
    QCOMPARE(lue.size(), QSize(64, 8));
    for (int x = 0; x < lue.width(); ++x)
        QCOMPARE(lue.pixelColor(x, 4), Fond);
}

// Des aplats à demi transparents de la taille du SVG, chacun dessiné par autant de <use> : cent
// fois cent, dans les bornes du parcours mais long à peindre, l'échéance arrête le peintre ; dix
// une fois se montrent.
void TstPhotos::echeanceDuDessinSvg()
{
    const auto document = [](int aplats, int uses) {
        QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"1600\" "
                         "height=\"1200\"><defs><g id=\"a\">";
        for (int i = 0; i < aplats; ++i)
            svg += "<rect width=\"1600\" height=\"1200\" fill=\"#" +
                   QByteArray::number(0x102030 + 977 * i, 16) + "\" fill-opacity=\"0.5\"/>";
        return svg + "</g></defs>" + QByteArray("<use xlink:href=\"#a\"/>").repeated(uses) +
               "</svg>";
    };
    QTemporaryDir dossier;
    TLecture court = TousFormats;
    court.Delai = std::chrono::milliseconds(400);
    for (const int n : {10, 100}) {
        const QByteArray chemin =
            QFile::encodeName(dossier.filePath(QStringLiteral("aplats-%1.svg").arg(n)));
        QFile fichier(QFile::decodeName(chemin));
        QVERIFY(fichier.open(QIODevice::WriteOnly) &&
                fichier.write(document(n, n == 10 ? 1 : n)) > 0);
        fichier.close();
        if (n == 10)
            QCOMPARE(LitImage(chemin, court).size(), QSize(1600, 1200));
        else
            QCOMPARE(RaisonLevee(chemin, court), QStringLiteral("lecture trop longue"));
    }
}

// Vrai si l'outil, trouvé dans PATH, a fini sans erreur ; ce qu'il dit est tu.
bool Execute(const QString &outil, const QStringList &arguments)
{
    const QString programme = QStandardPaths::findExecutable(outil);
    if (programme.isEmpty())
        return false;
    QProcess processus;
    processus.start(programme, arguments);
    return processus.waitForFinished(60000) && processus.exitStatus() == QProcess::NormalExit &&
           processus.exitCode() == 0;
}

// Ce que libjxl décode lui-même (djxl, de libjxl-tools), en sRGB (une image avec perte, XYB, en
// sort droit ; les autres y sont ramenées par Qt), posé sur le même fond ; vide sans djxl.
QImage DecodeDjxl(const QByteArray &chemin)
{
    QTemporaryDir dossier;
    const QString sortie = dossier.filePath(QStringLiteral("djxl.png"));
    if (!Execute(QStringLiteral("djxl"), {QFile::decodeName(chemin), sortie,
                                          QStringLiteral("--color_space=RGB_D65_SRG_Rel_SRG")}))
        return {};
    QImage image(sortie);
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace::SRgb)
        image.convertToColorSpace(QColorSpace::SRgb);
    return Photos::SurFond(image.convertToFormat(QImage::Format_ARGB32), Qt::white);
}

void TstPhotos::jxlCommeDjxl_data()
{
    QTest::addColumn<QByteArray>("chemin");
    QTest::newRow("avec perte (XYB), sRGB") << Fixture("bon.jxl");
    QTest::newRow("sans perte, sRGB") << Fixture("sans-perte.jxl");
    QTest::newRow("avec perte, profil Adobe RGB") << Fixture("adobe.jxl");
    QTest::newRow("sans perte, profil Adobe RGB") << Fixture("adobe-sans-perte.jxl");
    QTest::newRow("sans perte, 16 bits ProPhoto") << Fixture("prophoto.jxl");
    QTest::newRow("transparente") << Fixture("transparente.jxl");
    QTest::newRow("animée : sa première image") << Fixture("anime.jxl");
}

// À 45 dB au moins de ce que libjxl décode lui-même.
void TstPhotos::jxlCommeDjxl()
{
    QFETCH(QByteArray, chemin);
    const QImage djxl = DecodeDjxl(chemin);
    if (djxl.isNull())
        QSKIP("djxl (libjxl-tools) manque : scripts/installe-dependances.sh l'installe");
    const QImage image = LitImage(chemin, TousFormats);
    QCOMPARE(image.size(), djxl.size());
    const double psnr = Psnr(image, djxl);
    QVERIFY2(psnr >= 45, qPrintable(QString::number(psnr)));
}

// 2400 × 1200 sur un écran de 160 × 90 : la passe basse de libjxl (le huitième de chaque côté)
// suffit, réduite comme la lecture entière l'aurait été.
void TstPhotos::jxlAjusteParSaPasseBasse()
{
    const QImage djxl = DecodeDjxl(Fixture("grande.jxl"));
    if (djxl.isNull())
        QSKIP("djxl (libjxl-tools) manque : scripts/installe-dependances.sh l'installe");
    const QImage image = LitImage(Fixture("grande.jxl"), TousFormatsAjustes);
    QCOMPARE(image.size(), QSize(160, 80));
    const double psnr = Psnr(image, Ajustement::Reduit(djxl, image.size()));
    QVERIFY2(psnr >= 35, qPrintable(QString::number(psnr)));
}

// Ce qu'un outil de libraw-bin (dcraw_emu, simple_dcraw) fait de ce RAW, copié seul dans un
// dossier : le fichier qu'il y écrit, de ce suffixe ; vide sans l'outil.
QImage ParLibRaw(const char *outil, const QByteArray &chemin, const QStringList &options,
                 const QString &suffixe)
{
    QTemporaryDir dossier;
    const QString copie = dossier.filePath(QStringLiteral("raw"));
    if (!QFile::copy(QFile::decodeName(chemin), copie) ||
        !Execute(QString::fromLatin1(outil), options + QStringList{copie}))
        return {};
    return QImage(copie + suffixe).convertToFormat(QImage::Format_RGB32);
}

// Le CR2 d'un Canon EOS 450D (capteur de 4312 × 2876) : son aperçu de 4272 × 2848, qui couvre
// l'écran, se montre à la taille de la photo, en 3:2 ; avec --fit, réduit au décodage. Comparé à
// l'aperçu que dcraw_emu en tire.
void TstPhotos::rawParSonApercu()
{
    const QImage apercu = ParLibRaw("simple_dcraw", Fixture("canon.cr2"), {QStringLiteral("-e")},
                                    QStringLiteral(".thumb.jpg"));
    if (apercu.isNull())
        QSKIP("libraw-bin manque : scripts/installe-dependances.sh l'installe");
    TLecture surEcran = TousFormats;
    surEcran.Ecran = QSize(1920, 1080);
    const QImage image = LitImage(Fixture("canon.cr2"), surEcran);
    QCOMPARE(image.size(), QSize(4272, 2848));
    QVERIFY2(Psnr(image, apercu) >= 45, qPrintable(QString::number(Psnr(image, apercu))));
    const QImage ajustee = LitImage(Fixture("canon.cr2"), TousFormatsAjustes);
    QCOMPARE(ajustee.size(), QSize(135, 90));
    const double psnr = Psnr(ajustee, Ajustement::Reduit(apercu, ajustee.size()));
    QVERIFY2(psnr >= 35, qPrintable(QString::number(psnr)));
}

void TstPhotos::rawDematrice_data()
{
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QSize>("taille");
    QTest::newRow("CR2 de 64 × 44, vignette de 16 × 12") << Fixture("petite.cr2") << QSize(32, 22);
    QTest::newRow("le même, tourné d'un quart de tour (orientation 6)")
        << Fixture("petite-tournee.cr2") << QSize(22, 32);
    QTest::newRow("DNG de 64 × 44, sans aperçu") << Fixture("petite.dng") << QSize(32, 22);
}

// Sans aperçu qui couvre l'écran, LibRaw dématrice à demi-taille, la balance des blancs de
// l'appareil, en sRGB, orienté comme l'appareil le dit : comme dcraw_emu avec ces réglages.
void TstPhotos::rawDematrice()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QSize, taille);
    const QImage attendue =
        ParLibRaw("dcraw_emu", chemin,
                  {QStringLiteral("-h"), QStringLiteral("-w"), QStringLiteral("-g"),
                   QStringLiteral("2.4"), QStringLiteral("12.92"), QStringLiteral("-T")},
                  QStringLiteral(".tiff"));
    if (attendue.isNull())
        QSKIP("libraw-bin manque : scripts/installe-dependances.sh l'installe");
    TLecture surEcran = TousFormats;
    surEcran.Ecran = QSize(1920, 1080);
    const QImage image = LitImage(chemin, surEcran);
    QCOMPARE(image.size(), taille);
    QCOMPARE(attendue.size(), taille);
    QVERIFY2(Psnr(image, attendue) >= 45, qPrintable(QString::number(Psnr(image, attendue))));
}

void TstPhotos::signaturesDesRaw_data()
{
    // Les premiers octets ; vide : aucun format connu.
    QTest::addColumn<QByteArray>("tete");
    QTest::addColumn<QByteArray>("format");
    const QByteArray suite(64, '\0');
    QTest::newRow("CR3 (ISO-BMFF, marque crx)") << QByteArray("\0\0\0\x18"
                                                              "ftypcrx \0\0\0\x01"
                                                              "crx isom",
                                                              24) +
                                                       suite
                                                << QByteArray("raw");
    QTest::newRow("RAF") << "FUJIFILMCCD-RAW 0201FF383501" + suite << QByteArray("raw");
    QTest::newRow("ORF") << "IIRO\x08\0\0\0" + suite << QByteArray("raw");
    QTest::newRow("RW2") << QByteArray("IIU\0\x18\0\0\0", 8) + suite << QByteArray("raw");
    // Un en-tête TIFF seul n'en fait pas un RAW : ses répertoires en décident.
    QTest::newRow("TIFF sans répertoire lisible")
        << QByteArray("II*\0\x08\0\0\0", 8) + suite << QByteArray("tiff");
}

void TstPhotos::signaturesDesRaw()
{
    QFETCH(QByteArray, tete);
    QFETCH(QByteArray, format);
    const Photos::TFormat *lu = FormatDesOctets(tete);
    QCOMPARE(lu ? QByteArray(lu->Nom) : QByteArray(), format);
}

QTEST_GUILESS_MAIN(TstPhotos)
#include "tst_photos.moc"
