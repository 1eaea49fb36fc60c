// Ce que coûte la lecture de chaque fichier donné en mode photo (--all-formats, et
// --fit sur un écran de 1920 × 1080 avec --fit) : chacun dans un processus à part, pour
// mesurer le temps écoulé, le temps de processeur et la pointe de mémoire du seul
// chargement. --delai MS remplace l'échéance de processeur d'une photo, --ecran LxH l'écran
// (celui que le lecteur sait aussi sans --fit). Un banc, pas un essai : il imprime ce qu'il
// voit.
#include "images/lecture.h"
#include "platform/erreurs.h"

#include <QFile>
#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int Limite = 300; // secondes : au-delà, le chargement est arrêté et dit « bloqué »

// Dans l'enfant : une lecture, son verdict sur la sortie standard.
int Lit(const char *chemin, bool ajuste, const char *delai, QSize ecran)
{
    TLecture lecture{true, ajuste ? ecran : QSize()};
    lecture.Ecran = ecran;
    if (*delai)
        lecture.Delai = std::chrono::milliseconds(std::atoi(delai));
    try {
        const QImage image = LitImage(chemin, lecture);
        std::printf("lue %d × %d", image.width(), image.height());
    } catch (const Plateforme::Erreur &e) {
        std::printf("refusée");
    } catch (const std::bad_alloc &) {
        std::printf("mémoire insuffisante");
    }
    return 0;
}

double Secondes(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

void Mesure(const char *programme, const char *chemin, bool ajuste, const char *delai,
            const char *ecran)
{
    int tube[2];
    if (pipe(tube) != 0)
        return;
    timespec debut, fin;
    clock_gettime(CLOCK_MONOTONIC, &debut);
    const pid_t enfant = fork();
    if (enfant == 0) {
        dup2(tube[1], STDOUT_FILENO);
        close(tube[0]);
        alarm(Limite);
        execl(programme, programme, "--un", chemin, ajuste ? "--fit" : "", delai, ecran, nullptr);
        _exit(127);
    }
    close(tube[1]);
    char verdict[128] = {};
    const ssize_t lus = read(tube[0], verdict, sizeof verdict - 1);
    close(tube[0]);
    int etat = 0;
    rusage usage{};
    wait4(enfant, &etat, 0, &usage);
    clock_gettime(CLOCK_MONOTONIC, &fin);
    const double ecoule =
        double(fin.tv_sec - debut.tv_sec) + double(fin.tv_nsec - debut.tv_nsec) / 1e9;
    const char *nom = std::strrchr(chemin, '/') ? std::strrchr(chemin, '/') + 1 : chemin;
    const char *texte = lus > 0                                          ? verdict
                        : WIFSIGNALED(etat) && WTERMSIG(etat) == SIGALRM ? "bloquée"
                        : WIFSIGNALED(etat)                              ? "arrêtée"
                                                                         : "?";
    std::printf("%-26s %-5s %-24s %9.3f s %9.3f s %9.1f Mio\n", nom, ajuste ? "--fit" : "", texte,
                ecoule, Secondes(usage.ru_utime) + Secondes(usage.ru_stime),
                double(usage.ru_maxrss) / 1024);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--un") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv);
        int l = 0, h = 0;
        std::sscanf(argv[5], "%dx%d", &l, &h);
        return Lit(argv[2], std::strcmp(argv[3], "--fit") == 0, argv[4], QSize(l, h));
    }
    int premier = 1;
    const char *delai = "";
    const char *ecran = "1920x1080";
    for (; argc > premier + 1; premier += 2) {
        if (std::strcmp(argv[premier], "--delai") == 0)
            delai = argv[premier + 1];
        else if (std::strcmp(argv[premier], "--ecran") == 0)
            ecran = argv[premier + 1];
        else
            break;
    }
    if (argc <= premier) {
        std::fputs("Utilisation : bench-hostiles [--delai MS] [--ecran LxH] FICHIER...\n", stderr);
        return 2;
    }
    std::printf("%-26s %-5s %-24s %11s %11s %13s\n", "fichier", "", "verdict", "écoulé",
                "processeur", "pointe");
    for (int i = premier; i < argc; ++i)
        for (const bool ajuste : {false, true})
            Mesure(argv[0], argv[i], ajuste, delai, ecran);
    return 0;
}
