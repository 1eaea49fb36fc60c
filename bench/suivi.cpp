// --watch sur un arbre de 100 000 entrées (2 220 dossiers sur trois niveaux, 20 000 images,
// 78 000 autres fichiers) : le premier parcours du suivi, la mémoire qu'il tient (dont les
// guets d'inotify), et le temps qu'une image copiée met à rejoindre la liste (médiane de
// 9). Un banc, pas un essai : il imprime ses chiffres.
#include "catalogue/suivi.h"
#include "statut.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

struct TVu
{
    std::mutex verrou;
    std::condition_variable change;
    std::size_t taille = 0;
    int fois = 0;
};

void Cree(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly))
        std::fprintf(stderr, "impossible de créer %s\n", qPrintable(chemin));
}

// Attend une liste de cette taille ; rend le temps écoulé en millisecondes, -1 passé 30 s.
double Attends(TVu &vu, std::size_t taille, const QElapsedTimer &chrono)
{
    std::unique_lock garde(vu.verrou);
    if (!vu.change.wait_for(garde, std::chrono::seconds(30), [&] { return vu.taille == taille; }))
        return -1;
    return double(chrono.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir tmp;
    const QString racine = QDir(tmp.path()).canonicalPath();
    int entrees = 0;
    for (int a = 0; a < 20; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 10; ++c) {
                const QString d = QStringLiteral("%1/d%2/e%3/f%4").arg(racine).arg(a).arg(b).arg(c);
                QDir().mkpath(d);
                entrees += c == 0 ? (b == 0 ? 3 : 2) : 1;
                for (int i = 0; i < 49; ++i, ++entrees)
                    Cree(QStringLiteral("%1/%2.%3").arg(d).arg(i).arg(i % 10 < 2 ? "bmp" : "txt"));
            }
    std::printf("arbre : %d entrées\n", entrees);
    TVu vu;
    RemetPointe();
    const qint64 avant = ChampStatut("VmRSS:");
    QElapsedTimer chrono;
    chrono.start();
    TSuivi suivi(QFile::encodeName(racine), {}, [&vu](std::vector<QByteArray> chemins, auto) {
        const std::lock_guard garde(vu.verrou);
        vu.taille = chemins.size();
        ++vu.fois;
        vu.change.notify_all();
    });
    std::size_t images = 2000 * 10;
    const double premier = Attends(vu, images, chrono);
    std::printf("premier parcours du suivi : %.0f ms (%zu images)\n", premier, images);
    std::vector<double> temps;
    for (int i = 0; i < 9; ++i) {
        chrono.restart();
        Cree(QStringLiteral("%1/d%2/e3/f7/neuve-%3.bmp").arg(racine).arg(i).arg(i));
        temps.push_back(Attends(vu, ++images, chrono));
    }
    std::sort(temps.begin(), temps.end());
    std::printf("une image copiée rejoint la liste : médiane %.0f ms (de %.0f à %.0f ms)\n",
                temps[4], temps.front(), temps.back());
    std::printf("mémoire du suivi : %lld Kio résidents de plus, pointe %lld Kio\n",
                qlonglong(ChampStatut("VmRSS:") - avant), qlonglong(ChampStatut("VmHWM:")));
    return 0;
}
