/*
 * Serves reads from one block of the file held in memory, the window from debut to debut plus the
 * block's size. Seeking only moves position; the block is replaced when a read finds position
 * outside the window. Reaching the end is a plain end of data, while a failed file read also calls
 * echu.
 */
#include "flux-raw.h"

#include <cstdio>
#include <cstring>

namespace Photos {

TFluxRaw::TFluxRaw(QIODevice &fichier, std::function<void()> echu)
    : fichier(fichier), echu(std::move(echu)), taille(fichier.size())
{
}

bool TFluxRaw::Remplit()
{
    if (position < 0 || position >= taille)
        return false;
    debut = position;
    const qint64 n = qMin(Bloc, taille - position);
    // n already stops at the end of the file, so a short read is a failure. Emptying the block
    // leaves no position inside the window, and the next access tries the file again.
    if (!fichier.seek(debut) || (bloc = fichier.read(n)).size() != n) {
        bloc.clear();
        echu();
        return false;
    }
    return true;
}

int TFluxRaw::CharLent()
{
    if (!Remplit())
        return -1;
    return static_cast<uchar>(bloc[qsizetype(position++ - debut)]);
}

int TFluxRaw::read(void *destination, size_t taille, size_t nombre)
{
    // Dividing first keeps taille * nombre within the file size plus one element, before the
    // product is computed.
    if (taille == 0 || nombre == 0 || nombre > size_t(this->taille) / taille + 1)
        return 0;
    auto *d = static_cast<char *>(destination);
    qint64 reste = qint64(taille * nombre), lus = 0;
    while (reste > 0) {
        if (!(position >= debut && position < debut + bloc.size()) && !Remplit())
            break;
        const qint64 part = qMin(reste, debut + bloc.size() - position);
        std::memcpy(d + lus, bloc.constData() + (position - debut), size_t(part));
        position += part;
        lus += part;
        reste -= part;
    }
    // Whole elements are counted: 10 bytes read as elements of 4 give 2, though position has moved
    // by 10.
    return int(lus / qint64(taille));
}

int TFluxRaw::seek(INT64 decalage, int depuis)
{
    const qint64 base = depuis == SEEK_CUR ? position : depuis == SEEK_END ? taille : 0;
    // decalage is bounded before it is added to base, so the sum cannot overflow.
    if (decalage > taille || decalage < -taille || base + decalage < 0)
        return -1;
    position = qMin(base + decalage, taille);
    return 0;
}

char *TFluxRaw::gets(char *destination, int n)
{
    int i = 0;
    for (int c; i < n - 1 && (c = get_char()) >= 0;) {
        destination[i++] = char(c);
        if (c == '\n')
            break;
    }
    if (n > 0)
        destination[i] = '\0';
    return i > 0 ? destination : nullptr;
}

// Un nombre (« %d » ou « %f ») après des blancs, comme fscanf.
int TFluxRaw::scanf_one(const char *format, void *valeur)
{
    char mot[32];
    int i = 0, c = get_char();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        c = get_char();
    for (; c >= 0 && i < int(sizeof mot) - 1 && c != ' ' && c != '\t' && c != '\n' && c != '\r';
         c = get_char())
        mot[i++] = char(c);
    mot[i] = '\0';
    return i > 0 ? std::sscanf(mot, format, valeur) : -1;
}

} // namespace Photos
