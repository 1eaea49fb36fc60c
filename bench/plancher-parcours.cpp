// Le plancher du parcours : un seul fil, openat et getdents64, rien d'autre. Écrit les
// chemins des fichiers en .bmp (toute casse) d'un arbre, un par ligne, en profondeur ; pour
// le comparer à « pivorelle --list ». Ni liens suivis, ni noms cachés, comme lui.
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Parcourt reads one directory to its end, appending matches to the shared sortie, then descends
// into the subdirectories it noted. One path string and one getdents64 buffer serve every depth.
// Ecrit empties sortie once it exceeds 64 KiB, and main forces the final flush.
constexpr size_t Tampon = 64 * 1024;
std::string sortie;

bool FinitParBmp(const char *nom, size_t n)
{
    if (n < 4)
        return false;
    const char *f = nom + n - 4;
    // Setting bit 0x20 folds ASCII capitals: 'B' (0x42) becomes 'b' (0x62).
    return f[0] == '.' && (f[1] | 0x20) == 'b' && (f[2] | 0x20) == 'm' && (f[3] | 0x20) == 'p';
}

void Ecrit(bool tout)
{
    if (tout || sortie.size() > Tampon) {
        std::fwrite(sortie.data(), 1, sortie.size(), stdout);
        sortie.clear();
    }
}

void Parcourt(int fd, std::string &chemin, std::vector<char> &tampon)
{
    std::vector<std::string> sous;
    for (;;) {
        const ssize_t lus = getdents64(fd, tampon.data(), tampon.size());
        // Zero marks the end of the directory and a negative value an error; either way, entries
        // already read are kept.
        if (lus <= 0)
            break;
        for (ssize_t o = 0; o < lus;) {
            const auto *e = reinterpret_cast<const dirent64 *>(tampon.data() + o);
            // Records vary in length, so the offset advances before any continue can skip it.
            o += e->d_reclen;
            if (e->d_name[0] == '.')
                continue;
            const size_t n = std::strlen(e->d_name);
            if (e->d_type == DT_DIR) {
                sous.emplace_back(e->d_name, n);
            } else if (e->d_type == DT_REG && FinitParBmp(e->d_name, n)) {
                sortie.append(chemin).append(1, '/').append(e->d_name, n).append(1, '\n');
                Ecrit(false);
            }
        }
    }
    // Descending waits until here because the recursive call overwrites tampon; the names survive
    // as copies in sous.
    for (const std::string &s : sous) {
        const int f = openat(fd, s.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (f < 0)
            continue;
        const size_t longueur = chemin.size();
        chemin.append(1, '/').append(s);
        Parcourt(f, chemin, tampon);
        // Cuts the path back to this directory, ready for the next sibling.
        chemin.resize(longueur);
        close(f);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("Utilisation : bench-plancher-parcours DOSSIER\n", stderr);
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 1;
    std::string chemin = argv[1];
    std::vector<char> tampon(Tampon);
    Parcourt(fd, chemin, tampon);
    Ecrit(true);
    close(fd);
    return 0;
}
