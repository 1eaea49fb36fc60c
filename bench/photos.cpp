// Mode photo : ce que coûte le chargement ajusté (--all-formats --fit) d'une photo JPEG
// de 4000 × 3000 sur un écran de 1920 × 1080, face au seul décodage de la même photo à
// sa taille. Un banc, pas un essai : il imprime ses chiffres et dit si le but est tenu.
#include "images/photos.h"
#include "echantillons/paysage.h"
#include "images/lecture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QSize Photo(4000, 3000);
const QSize Ecran(1920, 1080);
constexpr int Passes = 21;

// Un paysage doux ne coûte rien à décoder : un grain d'appareil photo le rend réaliste.
QImage PhotoGranuleuse()
{
    QImage image = Paysage(3, Photo).convertToFormat(QImage::Format_RGB32);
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
std::vector<double> Medianes(const std::vector<std::function<void()>> &variantes)
{
    std::vector<std::vector<double>> temps(variantes.size());
    for (int passe = 0; passe < Passes; ++passe)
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

} // namespace

int main(int argc, char **argv)
{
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
    QFile fichier(chemin);
    fichier.open(QIODevice::ReadOnly);
    const QByteArray octets = fichier.readAll();
    bool complet = false;
    const auto controle = [&] { complet = Photos::Complete(octets, "jpeg"); };
    charge(true);
    std::printf("Banc du mode photo : JPEG de 4000 × 3000 (%.1f Mo, qualité 90), écran de "
                "1920 × 1080, médianes de %d passes\n\n",
                double(QFile(chemin).size()) / 1e6, Passes);
    std::printf("  taille chargée avec --fit : %d × %d\n\n", obtenue.width(), obtenue.height());
    const auto ajuste = [&] { charge(true); };
    const auto pleine = [&] { charge(false); };
    const std::vector<double> m = Medianes({ajuste, decode, pleine, decodeEtReduit, controle});
    const double rapport = m[0] / m[1];
    Ligne("LitImage avec --all-formats --fit (1440 × 1080)", m[0],
          QString::asprintf("%.2f fois le décodage seul", rapport).toUtf8());
    Ligne("QImageReader::read seul, à pleine taille", m[1]);
    Ligne("LitImage avec --all-formats seul (4000 × 3000)", m[2]);
    Ligne("décodage à pleine taille puis réduction lisse", m[3]);
    Ligne("dont contrôle de la fin des données (Photos::Complete)", m[4], complet ? "" : "REFUSÉ");
    std::printf("\nBut : au plus 1 (visé : 0,5) ; %s\n", rapport <= 1 ? "tenu" : "MANQUÉ");
    return 0;
}
