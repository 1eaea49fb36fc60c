// Endurance : le pilote enchaîne 5 000 images (durée 1, effets au hasard, sans
// attente de machine rapide), parmi lesquelles des fichiers cassés. La mémoire de
// pointe relevée à 100, 1 000 et 5 000 images doit rester plate : chaque image est
// libérée, rien n'est gardé d'une image à l'autre.
#include "app/demarrage.h"
#include "app/diaporama.h"
#include "display/window.h"
#include "echantillons/paysage.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"
#include "platform/hasard.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Mémoire résidente du processus (Ko) : la pointe et l'actuelle.
QByteArray Memoire(const char *cle)
{
    QFile etat(QStringLiteral("/proc/self/status"));
    if (!etat.open(QIODevice::ReadOnly))
        return "?";
    for (const QByteArray &ligne : etat.readAll().split('\n'))
        if (ligne.startsWith(cle))
            return ligne.mid(qstrlen(cle)).trimmed();
    return "?";
}

void Ecrit(const QDir &dossier, const QString &nom, const QByteArray &octets)
{
    QFile fichier(dossier.filePath(nom));
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(octets) != octets.size())
        qFatal("écriture impossible");
}

// Des bitmaps de plusieurs tailles et profondeurs, et quelques fichiers cassés.
void Prepare(const QDir &dossier)
{
    const QSize tailles[] = {{64, 48}, {320, 240}, {640, 480}, {800, 600}, {1300, 900}};
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_Indexed8,
                                      QImage::Format_Mono, QImage::Format_ARGB32};
    int numero = 0;
    for (QSize taille : tailles)
        for (QImage::Format format : formats) {
            const QImage image = Paysage(++numero, taille).convertToFormat(format);
            image.save(dossier.filePath(QStringLiteral("image-%1.bmp").arg(numero)), "BMP");
        }
    QFile entiere(dossier.filePath(QStringLiteral("image-3.bmp")));
    entiere.open(QIODevice::ReadOnly);
    const QByteArray octets = entiere.readAll();
    Ecrit(dossier, QStringLiteral("tronquee.bmp"), octets.left(octets.size() / 2));
    Ecrit(dossier, QStringLiteral("vide.bmp"), {});
    Ecrit(dossier, QStringLiteral("bruit.BMP"), QByteArray(5000, 'x'));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Plateforme::FixeTailleEcran(QSize(1024, 768));
    int echecs = 0;
    Plateforme::Intercepte([&echecs](Plateforme::Boite, const QString &) { ++echecs; });

    QTemporaryDir temporaire;
    const QDir dossier(temporaire.path());
    Prepare(dossier);
    TFenetres fenetres(QFile::encodeName(dossier.path()));
    TDiaporama &diaporama = *fenetres.Diaporama;
    diaporama.findChild<QSpinBox *>(QStringLiteral("attente"))->setValue(1);
    diaporama.findChild<QSpinBox *>(QStringLiteral("vitesse"))->setValue(10);
    diaporama.show();

    std::printf("%zu images dans le dossier\n\n",
                static_cast<size_t>(diaporama.Catalogue.NbElements));
    std::printf("%8s  %12s  %12s  %8s  %8s\n", "images", "pointe (Ko)", "actuelle (Ko)", "échecs",
                "durée (s)");
    QElapsedTimer chrono;
    chrono.start();
    for (int image = 1; image <= 5000; ++image) {
        // Chaque tirage se réamorce sur l'heure au centième : on avance l'horloge d'un
        // centième par image, sinon la même image reviendrait tout le centième durant.
        Plateforme::FixeHeure(QTime(8, 0).addMSecs(10 * image));
        // Une image illisible ramène la boîte : on relance, comme le ferait l'utilisateur.
        if (diaporama.isVisible())
            diaporama.iBbtLancerClick();
        else
            diaporama.horlogeTimer();
        // L'image suivante vient du fil de lecture : on attend qu'elle soit montrée.
        while (diaporama.Pilote.Etat() == TPilote::Attente)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (image == 100 || image == 1000 || image == 5000)
            std::printf("%8d  %12s  %12s  %8d  %8.1f\n", image, Memoire("VmHWM:").constData(),
                        Memoire("VmRSS:").constData(), echecs, chrono.elapsed() / 1000.0);
    }
    return 0;
}
