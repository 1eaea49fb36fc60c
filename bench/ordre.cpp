// --order date et name : le rangement de 10 000 photos (JPEG d'appareil, EXIF et vignette
// en tête, un XMP avant lui pour une sur quatre ; PNG à eXIf ; JPEG sans EXIF, rangés par
// l'heure du fichier) réparties en 100 dossiers, cache chaud. Un banc, pas un essai : il
// imprime ses chiffres et dit si le but (moins d'une seconde) est tenu.
#include "app/ordre.h"
#include "images/dateprise.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

constexpr int NbPhotos = 10000;
// Odd on purpose: with 7 sorted times, Mediane returns index 3, which has three times on either
// side.
constexpr int Passes = 7;

void Ajoute16(QByteArray &o, quint16 v)
{
    o.append(char(v & 0xFF)).append(char(v >> 8));
}

// Low half first, then low byte first within each half, to match the "II" byte order mark that
// opens the TIFF block: 26 comes out as 1A 00 00 00.
void Ajoute32(QByteArray &o, quint32 v)
{
    Ajoute16(o, quint16(v & 0xFFFF));
    Ajoute16(o, quint16(v >> 16));
}

// Un bloc TIFF : l'IFD 0 (le seul pointeur d'EXIF), l'IFD d'EXIF (date, décalage), les textes.
QByteArray BlocExif(int i)
{
    // Exactly 20 bytes with the final NUL, the count declared in the date entry below. For i = 13
    // the text is "2013:02:14 12:13:00". Days stop at 28 so that the date exists in every month.
    const QByteArray date = QStringLiteral("20%1:%2:%3 12:%4:00")
                                .arg(10 + i % 10)
                                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                .arg(i % 60, 2, 10, QLatin1Char('0'))
                                .toLatin1() +
                            '\0';
    const QByteArray decalage("+01:00", 7);
    QByteArray o("II*\0", 4);
    // Offsets count from the "II" mark. IFD 0 starts at 8, right after the header, and takes 2 +
    // 12 + 4 bytes, so the EXIF IFD it points to starts at 26.
    Ajoute32(o, 8);
    Ajoute16(o, 1);
    Ajoute16(o, 0x8769), Ajoute16(o, 4), Ajoute32(o, 1), Ajoute32(o, 26);
    Ajoute32(o, 0);
    // The EXIF IFD holds a count, two 12-byte entries and a null link, which puts the texts at 56:
    // the date at 56, the offset text at 76. Adding an entry moves both by 12.
    const quint32 textes = 26 + 2 + 24 + 4;
    Ajoute16(o, 2);
    Ajoute16(o, 0x9003), Ajoute16(o, 2), Ajoute32(o, 20), Ajoute32(o, textes);
    Ajoute16(o, 0x9011), Ajoute16(o, 2), Ajoute32(o, 7), Ajoute32(o, textes + 20);
    Ajoute32(o, 0);
    return o + date + decalage;
}

// The big-endian length counts its own two bytes but not the marker: 3029 bytes of content give
// 3031, or 0B D7. Content must stay within 65533 bytes, or the 16-bit length wraps.
QByteArray Segment(char marqueur, const QByteArray &contenu)
{
    QByteArray s("\xFF");
    s.append(marqueur);
    const quint16 n = quint16(contenu.size() + 2);
    s.append(char(n >> 8)).append(char(n & 0xFF));
    return s + contenu;
}

QByteArray Encode(const QImage &image, const char *format)
{
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, format, 85);
    return octets;
}

// Unlike a JPEG segment, the length covers the data alone, without the type or the CRC.
QByteArray MorceauPng(const char *nature, const QByteArray &donnees)
{
    QByteArray m(4, '\0');
    qToBigEndian(quint32(donnees.size()), m.data());
    return m + QByteArray(nature, 4) + donnees + QByteArray(4, '\0'); // CRC non lu
}

// Returns the paths in creation order, or an empty list as soon as one file cannot be written,
// which main detects by comparing the size with NbPhotos.
std::vector<QByteArray> Fabrique(const QString &racine)
{
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    const QByteArray jpeg = Encode(image, "JPEG");
    const QByteArray png = Encode(image.scaled(64, 48), "PNG");
    // La vignette d'un appareil : quelques Kio après l'IFD.
    const QByteArray vignette = Encode(image.scaled(160, 120), "JPEG");
    const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + QByteArray(3000, ' ');
    std::vector<QByteArray> chemins;
    for (int i = 0; i < NbPhotos; ++i) {
        const QString dossier = racine + QStringLiteral("/d%1").arg(i % 100);
        QDir().mkpath(dossier);
        QByteArray octets;
        QString nom = QStringLiteral("%1/IMG_%2").arg(dossier).arg(i);
        if (i % 10 == 0) {
            nom += QStringLiteral(".png");
            // 33 bytes are the PNG signature (8) and the whole IHDR chunk (25), so eXIf lands
            // between IHDR and the chunks that follow.
            octets = png.left(33) + MorceauPng("eXIf", BlocExif(i)) + png.mid(33);
        } else if (i % 10 == 1) {
            nom += QStringLiteral(".jpg");
            octets = jpeg;
        } else {
            nom += QStringLiteral(".jpg");
            const QByteArray app1 =
                Segment('\xE1', QByteArray("Exif\0\0", 6) + BlocExif(i) + vignette);
            // The segments go right after the two-byte SOI marker. With i = 12 the XMP comes
            // first, also as an APP1, so the first APP1 found is not the one holding the date.
            octets = jpeg.left(2) + (i % 4 == 0 ? Segment('\xE1', xmp) : QByteArray()) + app1 +
                     jpeg.mid(2);
        }
        QFile f(nom);
        if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size())
            return {};
        chemins.push_back(QFile::encodeName(nom));
    }
    return chemins;
}

double Mediane(const std::function<void()> &f)
{
    std::vector<double> temps;
    for (int i = 0; i < Passes; ++i) {
        QElapsedTimer chrono;
        chrono.start();
        f();
        temps.push_back(double(chrono.nsecsElapsed()) / 1e6);
    }
    std::sort(temps.begin(), temps.end());
    return temps[temps.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir racine;
    const std::vector<QByteArray> chemins = Fabrique(racine.path());
    if (chemins.size() != NbPhotos) {
        std::fprintf(stderr, "impossible de fabriquer les photos\n");
        return 1;
    }
    // Le banc ne vaut que si les dates se lisent : neuf photos sur dix en ont une.
    const auto datees = std::count_if(chemins.begin(), chemins.end(),
                                      [](const QByteArray &c) { return DatePrise(c).has_value(); });
    std::printf("%lld photos datées par l'EXIF sur %d\n", qlonglong(datees), NbPhotos);
    // Reverse creation order, from photo 9999 down to 0. The count above has already opened the
    // files once, before any timing starts.
    std::vector<QByteArray> melange(chemins.rbegin(), chemins.rend());
    const double date = Mediane([&] { Range(melange, TOrdre::Date); });
    const double dateUnFil = Mediane([&] { Range(melange, TOrdre::Date, 1); });
    const double nom = Mediane([&] { Range(melange, TOrdre::Nom); });
    // The thread count is recomputed here, not reported by Range: hardware_concurrency may return
    // 0, shown as 1, and 16 is shown as 8.
    std::printf("%d photos, médianes de %d passes, cache chaud, %d fils\n", NbPhotos, Passes,
                int(std::clamp(std::thread::hardware_concurrency(), 1U, 8U)));
    std::printf("--order date : %.1f ms (but < 1000 ms : %s)\n", date,
                date < 1000 ? "tenu" : "manqué");
    std::printf("--order date, un seul fil : %.1f ms\n", dateUnFil);
    std::printf("--order name : %.1f ms\n", nom);
    return 0;
}
