// Chargé par LD_PRELOAD : chaque lecture d'un dossier attend 1 ms (PARCOURS_DELAI_US pour une
// autre durée), comme sur un partage réseau ou un disque froid. Compte une attente par
// ouverture de dossier par opendir et par lecture qui rend des entrées par getdents64 : la
// dernière lecture d'un dossier, vide, ne coûte rien.
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

namespace {

void Attend()
{
    static const long delai = [] {
        const char *texte = std::getenv("PARCOURS_DELAI_US");
        return texte ? std::atol(texte) : 1000L;
    }();
    timespec t{delai / 1000000, (delai % 1000000) * 1000};
    while (nanosleep(&t, &t) != 0) {
    }
}

template <typename F> F Suivante(const char *nom)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nom));
}

} // namespace

extern "C" {

DIR *opendir(const char *nom)
{
    static const auto vraie = Suivante<DIR *(*)(const char *)>("opendir");
    Attend();
    return vraie(nom);
}

ssize_t getdents64(int fd, void *tampon, size_t taille)
{
    static const auto vraie = Suivante<ssize_t (*)(int, void *, size_t)>("getdents64");
    const ssize_t lus = vraie(fd, tampon, taille);
    if (lus > 0)
        Attend();
    return lus;
}
}
