// Chargé par LD_PRELOAD dans le programme essayé : chaque lecture d'un fichier dont le nom
// contient LECTURE_LENTE (« lente » par défaut) attend LECTURE_LENTE_MS millisecondes (1 000
// par défaut) avant de lire, comme un partage réseau qui ne répond plus. L'attente est dans
// l'appel système : aucune échéance ne l'interrompt.
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

// Flags are indexed by descriptor number; a descriptor at or above this limit is not recorded, so
// its reads go through without a wait.
constexpr int DescripteursMax = 4096;
std::atomic<bool> lents[DescripteursMax];

template <typename F> F Suivante(const char *nom)
{
    // RTLD_NEXT starts the search after this library; a plain lookup could return the wrapper
    // itself and recurse without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nom));
}

// Matches the last path component: with the default pattern, /tmp/lente.bmp is slow but
// /lente/a.bmp is not. The pattern is read once, and an empty variable counts as unset.
bool EstLent(const char *chemin)
{
    static const char *const motif = [] {
        const char *texte = std::getenv("LECTURE_LENTE");
        return texte && *texte ? texte : "lente";
    }();
    const char *nom = std::strrchr(chemin, '/');
    return std::strstr(nom ? nom + 1 : chemin, motif) != nullptr;
}

int Note(int fd, const char *chemin)
{
    // Each successful open rewrites the flag, so a descriptor number reused after a close does not
    // inherit the old file's slowness.
    if (fd >= 0 && fd < DescripteursMax)
        lents[fd] = EstLent(chemin);
    return fd;
}

void Attend()
{
    static const long delai = [] {
        const char *texte = std::getenv("LECTURE_LENTE_MS");
        return texte ? std::atol(texte) : 1000L;
    }();
    // 1500 ms becomes 1 s plus 500,000,000 ns, since tv_nsec must stay below one second.
    timespec t{delai / 1000, (delai % 1000) * 1000000};
    // A signal cuts nanosleep short and leaves the remaining time in t, so the loop sleeps just
    // the rest.
    while (nanosleep(&t, &t) != 0) {
    }
}

mode_t Mode(int drapeaux, va_list &arguments)
{
    // The mode argument exists only with these flags. O_TMPFILE spans several bits, O_DIRECTORY
    // among them, so the whole mask is compared; a non-zero test would also match an ordinary
    // directory open.
    return (drapeaux & O_CREAT) || (drapeaux & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t)
                                                                       : 0;
}

} // namespace

extern "C" {

int open(const char *chemin, int drapeaux, ...)
{
    static const auto vraie = Suivante<int (*)(const char *, int, ...)>("open");
    va_list arguments;
    va_start(arguments, drapeaux);
    const mode_t mode = Mode(drapeaux, arguments);
    va_end(arguments);
    return Note(vraie(chemin, drapeaux, mode), chemin);
}

int open64(const char *chemin, int drapeaux, ...)
{
    static const auto vraie = Suivante<int (*)(const char *, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, drapeaux);
    const mode_t mode = Mode(drapeaux, arguments);
    va_end(arguments);
    return Note(vraie(chemin, drapeaux, mode), chemin);
}

int openat(int dossier, const char *chemin, int drapeaux, ...)
{
    static const auto vraie = Suivante<int (*)(int, const char *, int, ...)>("openat");
    va_list arguments;
    va_start(arguments, drapeaux);
    const mode_t mode = Mode(drapeaux, arguments);
    va_end(arguments);
    return Note(vraie(dossier, chemin, drapeaux, mode), chemin);
}

ssize_t read(int fd, void *tampon, size_t taille)
{
    static const auto vraie = Suivante<ssize_t (*)(int, void *, size_t)>("read");
    if (fd >= 0 && fd < DescripteursMax && lents[fd])
        Attend();
    return vraie(fd, tampon, taille);
}
}
