// Le guetteur : regarde l'écran entier d'un serveur X aussi souvent qu'il peut et écrit, à
// chaque changement, l'instant (ms depuis son départ) et l'empreinte de ce qu'il voit.
// Utilisation : pivorelle-guetteur SECONDES
// C'est l'œil des mesures de rythme : combien de temps chaque image reste entière à l'écran.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// FNV-1a sur 64 bits, mot par mot : assez pour distinguer deux vues, vite.
std::uint64_t Empreinte(const char *octets, std::size_t n)
{
    std::uint64_t h = 1469598103934665603ull;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t mot;
        std::memcpy(&mot, octets + i, 8);
        h = (h ^ mot) * 1099511628211ull;
    }
    for (; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(octets[i])) * 1099511628211ull;
    return h;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || std::atof(argv[1]) <= 0) {
        std::fprintf(stderr, "Utilisation : pivorelle-guetteur SECONDES\n");
        return 2;
    }
    Display *affichage = XOpenDisplay(nullptr);
    if (!affichage) {
        std::fprintf(stderr, "pivorelle-guetteur : pas de serveur X\n");
        return 1;
    }
    const Window racine = DefaultRootWindow(affichage);
    XWindowAttributes attributs;
    XGetWindowAttributes(affichage, racine, &attributs);
    const auto debut = std::chrono::steady_clock::now();
    const auto fin = debut + std::chrono::duration<double>(std::atof(argv[1]));
    std::uint64_t derniere = 0;
    for (auto t = debut; t < fin; t = std::chrono::steady_clock::now()) {
        XImage *vue = XGetImage(affichage, racine, 0, 0, attributs.width, attributs.height,
                                AllPlanes, ZPixmap);
        if (!vue)
            return 1;
        const std::uint64_t h =
            Empreinte(vue->data, std::size_t(vue->bytes_per_line) * std::size_t(vue->height));
        XDestroyImage(vue);
        if (h != derniere) {
            derniere = h;
            const auto ms = std::chrono::duration<double, std::milli>(t - debut).count();
            std::printf("%.1f %016llx\n", ms, static_cast<unsigned long long>(h));
            std::fflush(stdout);
        }
    }
    XCloseDisplay(affichage);
    return 0;
}
