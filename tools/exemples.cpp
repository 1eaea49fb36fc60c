// Fabrique un petit dossier d'images d'exemple : pour essayer le programme sans
// avoir à chercher des bitmaps.
#include "echantillons/paysage.h"
#include "platform/noms.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("Utilisation : pivorelle-exemples DOSSIER\n", stderr);
        return 2;
    }
    // Must come before the application object, which picks its platform plugin when constructed;
    // offscreen lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QDir racine(QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath());
    const struct
    {
        const char *chemin;
        QSize taille;
    } images[] = {
        {"paysage.bmp", {640, 400}},           {"Soir.Bmp", {480, 360}},
        {"vacances/PLAGE.BMP", {800, 500}},    {"vacances/montagne.bmp", {320, 480}},
        {"vacances/2026/lac.bmp", {560, 320}}, {"divers/panorama.bmp", {1024, 300}},
    };
    int numero = 0;
    for (const auto &image : images) {
        const QString chemin = racine.filePath(QString::fromLatin1(image.chemin));
        // mkpath also succeeds when the folder already exists. The number goes from 1 to 6, so
        // each picture gets its own landscape, and the format is given explicitly instead of being
        // deduced from the varied extensions.
        if (!racine.mkpath(QFileInfo(chemin).path()) ||
            !Paysage(++numero, image.taille).save(chemin, "BMP")) {
            // The first failure ends the run; pictures already written stay in place.
            std::fprintf(stderr, "pivorelle-exemples : impossible d'écrire %s\n",
                         Plateforme::Neutralise(chemin).toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
