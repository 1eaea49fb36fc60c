// Mode photo : ce que coûte le chargement ajusté (--all-formats --fit) d'une photo JPEG
// de 4000 × 3000 sur un écran de 1920 × 1080, face au seul décodage de la même photo à
// sa taille ; puis le temps et la pointe de mémoire de la lecture de grands fichiers
// (photos de 50 et 24 millions de pixels, PNG de 16 bits, fichier de rebut de 1 Gio).
// Un banc, pas un essai : il imprime ses chiffres et dit si les buts sont tenus.
#include "echantillons/paysage.h"
#include "images/formats.h"
#include "images/lecture.h"
#include "platform/erreurs.h"
#include "statut.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

const QSize Photo(4000, 3000);
const QSize Ecran(1920, 1080);
constexpr int Passes = 21;

// Un paysage doux ne coûte rien à décoder : un grain d'appareil photo le rend réaliste.
QImage PhotoGranuleuse(QSize taille = Photo)
{
    QImage image = Paysage(3, taille).convertToFormat(QImage::Format_RGB32);
    QRandomGenerator hasard(13);
    for (int y = 0; y < image.height(); ++y) {
        auto *ligne = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(hasard.bounded(25)) - 12;
            const QRgb p = ligne[x];
            ligne[x] = qRgb(qBound(0, qRed(p) + grain, 255), qBound(0, qGreen(p) + grain, 255),
                            qBound(0, qBlue(p) + grain, 255));
        }
    }
    return image;
}

// Les variantes passent l'une après l'autre à chaque tour : une charge passagère les
// touche toutes. Rend la médiane de chacune, en millisecondes.
std::vector<double> Medianes(const std::vector<std::function<void()>> &variantes,
                             int passes = Passes)
{
    std::vector<std::vector<double>> temps(variantes.size());
    for (int passe = 0; passe < passes; ++passe)
        for (size_t i = 0; i < variantes.size(); ++i) {
            QElapsedTimer chrono;
            chrono.start();
            variantes[i]();
            temps[i].push_back(double(chrono.nsecsElapsed()) / 1e6);
        }
    std::vector<double> medianes;
    for (auto &t : temps) {
        std::sort(t.begin(), t.end());
        medianes.push_back(t[t.size() / 2]);
    }
    return medianes;
}

void Ligne(const char *mesure, double millisecondes, const QByteArray &remarque = {})
{
    const QByteArray nom = QString::fromUtf8(mesure).leftJustified(56).toUtf8();
    std::printf("  %s %8.1f ms  %s\n", nom.constData(), millisecondes, remarque.constData());
}

// Dans un processus à part : une seule lecture en mode photo (ajustée à l'écran si
// demandé), puis, en Kio au-dessus de ce que le processus tenait déjà, la pointe de
// mémoire résidente et celle de l'espace d'adressage ; enfin la taille lue, ou le refus.
int PointeDUneLecture(const char *chemin, bool ajuste)
{
    RemetPointe();
    const qint64 residente = ChampStatut("VmRSS:"), adresses = ChampStatut("VmSize:");
    QByteArray issue;
    try {
        const QImage image = LitImage(chemin, {true, ajuste ? Ecran : QSize()});
        issue = QByteArray::number(image.width()) + "x" + QByteArray::number(image.height());
    } catch (const Plateforme::Erreur &e) {
        issue = "refus";
    }
    std::printf("%lld %lld %s\n", ChampStatut("VmHWM:") - residente,
                ChampStatut("VmPeak:") - adresses, issue.constData());
    return 0;
}

struct TPointe
{
    double Residente = 0; // Mio
    double Adresses = 0;  // Mio
    QByteArray Issue;
};

TPointe Pointe(const QString &chemin, bool ajuste)
{
    QProcess processus;
    QStringList arguments{QStringLiteral("--pointe"), chemin};
    if (ajuste)
        arguments << QStringLiteral("--fit");
    processus.start(QCoreApplication::applicationFilePath(), arguments);
    processus.waitForFinished(120000);
    const QList<QByteArray> champs = processus.readAllStandardOutput().trimmed().split(' ');
    if (champs.size() != 3)
        return {0, 0, "échec du processus"};
    return {champs[0].toDouble() / 1024, champs[1].toDouble() / 1024, champs[2]};
}

// Une lecture : médiane de quelques passes, puis la pointe dans un processus à part.
void Lecture(const QString &chemin, const char *nom, bool ajuste, double image)
{
    const int passes = 5;
    const std::vector<double> m =
        Medianes({[&] {
                     try {
                         LitImage(QFile::encodeName(chemin), {true, ajuste ? Ecran : QSize()});
                     } catch (const Plateforme::Erreur &) {
                     }
                 }},
                 passes);
    const TPointe p = Pointe(chemin, ajuste);
    std::printf("  %-44s %9.1f ms  %8.1f Mio  %8.1f Mio  %-10s image %.1f Mio, pointe - "
                "image %.1f Mio\n",
                nom, m[0], p.Residente, p.Adresses, p.Issue.constData(), image,
                p.Residente - image);
}

bool EcritPhoto(const QImage &image, const QString &chemin, const char *format, int qualite)
{
    QImageWriter ecrivain(chemin, format);
    ecrivain.setQuality(qualite);
    return ecrivain.write(image);
}

// Les grands fichiers : fabriqués une fois, lus chacun par la vraie lecture.
void Pointes()
{
    std::printf("\nGrands fichiers (temps : médiane de 5 passes ; pointes : une lecture dans "
                "un processus neuf, au-dessus de ce qu'il tenait)\n\n");
    std::printf("  %-44s %12s  %12s  %12s  %s\n", "fichier", "temps", "résidente", "adresses",
                "lu");
    QTemporaryDir dossier;
    const QString png = dossier.filePath(QStringLiteral("photo-50mpx.png"));
    const QString jpeg = dossier.filePath(QStringLiteral("photo-24mpx.jpg"));
    const QString seize = dossier.filePath(QStringLiteral("seize-bits-72mpx.png"));
    const QString rebut = dossier.filePath(QStringLiteral("rebut.jpg"));
    const QSize cinquante(8660, 5774), vingtQuatre(6000, 4000), grand(9000, 8000);
    {
        const QImage photo = PhotoGranuleuse(cinquante);
        if (!EcritPhoto(photo, png, "png", 50) ||
            !EcritPhoto(photo.copy(QRect(QPoint(0, 0), vingtQuatre)), jpeg, "jpeg", 90)) {
            std::printf("  écriture impossible\n");
            return;
        }
    }
    {
        QImage image(grand, QImage::Format_RGBX64);
        for (int y = 0; y < image.height(); ++y) {
            auto *ligne = reinterpret_cast<QRgba64 *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                ligne[x] = QRgba64::fromRgba64(quint16(x * 7), quint16(y * 8), 40000, 65535);
        }
        if (!EcritPhoto(image, seize, "png", 50)) {
            std::printf("  écriture impossible\n");
            return;
        }
    }
    QFile fichier(rebut);
    if (!fichier.open(QIODevice::WriteOnly) || !fichier.resize(qint64(1) << 30)) {
        std::printf("  écriture impossible\n");
        return;
    }
    fichier.close();
    const auto mio = [](QSize t, int octets) {
        return double(t.width()) * t.height() * octets / (1024 * 1024);
    };
    const double ajustee = mio(QSize(1620, 1080), 4);
    std::printf("  (PNG de 50 Mpx : %.1f Mo ; JPEG de 24 Mpx : %.1f Mo ; PNG de 16 bits : "
                "%.1f Mo)\n",
                double(QFile(png).size()) / 1e6, double(QFile(jpeg).size()) / 1e6,
                double(QFile(seize).size()) / 1e6);
    Lecture(png, "PNG de 8660 × 5774 (50 Mpx)", false, mio(cinquante, 4));
    Lecture(png, "le même avec --fit", true, mio(cinquante, 4) + ajustee);
    Lecture(jpeg, "JPEG de 6000 × 4000 (24 Mpx)", false, mio(vingtQuatre, 4));
    Lecture(jpeg, "le même avec --fit", true, mio(vingtQuatre, 4) / 4 + ajustee);
    Lecture(seize, "PNG de 16 bits, 9000 × 8000, avec --fit", true, mio(grand, 8) + ajustee);
    Lecture(rebut, "1 Gio de zéros nommé .jpg (creux)", false, 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--pointe") == 0)
        return PointeDUneLecture(argv[2], argc > 3 && qstrcmp(argv[3], "--fit") == 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("photo.jpg"));
    if (!PhotoGranuleuse().save(chemin, "JPEG", 90)) {
        std::printf("écriture impossible\n");
        return 1;
    }
    QSize obtenue;
    const auto charge = [&](bool ajuste) {
        obtenue = LitImage(QFile::encodeName(chemin), {true, ajuste ? Ecran : QSize()}).size();
    };
    const auto decode = [&] { obtenue = QImageReader(chemin, "jpeg").read().size(); };
    const auto decodeEtReduit = [&] {
        obtenue = QImageReader(chemin, "jpeg")
                      .read()
                      .scaled(QSize(1440, 1080), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .size();
    };
    const auto lecteurSeul = [&] {
        QFile fichier(chemin);
        fichier.open(QIODevice::ReadOnly);
        obtenue = Photos::FormatNomme("jpeg")->Lit(fichier, {Ecran, {}}).size();
    };
    charge(true);
    std::printf("Banc du mode photo : JPEG de 4000 × 3000 (%.1f Mo, qualité 90), écran de "
                "1920 × 1080, médianes de %d passes\n\n",
                double(QFile(chemin).size()) / 1e6, Passes);
    std::printf("  taille chargée avec --fit : %d × %d\n\n", obtenue.width(), obtenue.height());
    const auto ajuste = [&] { charge(true); };
    const auto pleine = [&] { charge(false); };
    const std::vector<double> m = Medianes({ajuste, decode, pleine, decodeEtReduit, lecteurSeul});
    const double rapport = m[0] / m[1];
    Ligne("LitImage avec --all-formats --fit (1440 × 1080)", m[0],
          QString::asprintf("%.2f fois le décodage seul", rapport).toUtf8());
    Ligne("QImageReader::read seul, à pleine taille", m[1]);
    Ligne("LitImage avec --all-formats seul (4000 × 3000)", m[2]);
    Ligne("décodage à pleine taille puis réduction lisse", m[3]);
    Ligne("dont le lecteur JPEG, réduction comprise (Photos::LitJpeg)", m[4]);
    std::printf("\nBut : au plus 1 (visé : 0,5) ; %s\n", rapport <= 1 ? "tenu" : "MANQUÉ");
    if (argc < 2 || qstrcmp(argv[1], "--sans-grands") != 0)
        Pointes();
    return 0;
}
