/*
 * Opens each library on first request, looks up every listed function by name in one pass and
 * keeps the table in a function-local static. One missing function nulls a key pointer, and the
 * accessor then hides the whole table, so callers test one pointer instead of each function. A
 * failure is remembered too: nothing is retried.
 */
#include "heif-liens.h"

#include <dlfcn.h>
#include <memory>

namespace Photos {
namespace {

// La table remplie depuis la bibliothèque ; nulle s'il lui manque une fonction. La
// bibliothèque reste chargée jusqu'à la fin du programme.
template <typename TTable>
std::unique_ptr<const TTable> Charge(const char *nom, void (*remplit)(TTable &, void *))
{
    // RTLD_NOW resolves the library's own symbols here, so a broken one fails now rather than in
    // the middle of a decode.
    void *bibliotheque = dlopen(nom, RTLD_NOW | RTLD_LOCAL);
    if (!bibliotheque)
        return nullptr;
    auto table = std::make_unique<TTable>();
    remplit(*table, bibliotheque);
    return table;
}

template <typename T> bool Trouve(T &fonction, void *bibliotheque, const char *nom)
{
    fonction = reinterpret_cast<T>(dlsym(bibliotheque, nom));
    return fonction != nullptr;
}

// Trouve() stands left of && so that the lookup still runs after an earlier one has failed.
#define PIVORELLE_TROUVE(f) complete = Trouve(t.f, b, #f) && complete;

void RemplitHeif(TLibHeif &t, void *b)
{
    bool complete = true;
    PIVORELLE_FONCTIONS_HEIF(PIVORELLE_TROUVE)
    if (!complete)
        t.heif_init = nullptr;
}

void RemplitDe265(TLibDe265 &t, void *b)
{
    bool complete = true;
    PIVORELLE_FONCTIONS_DE265(PIVORELLE_TROUVE)
    if (!complete)
        t.de265_new_decoder = nullptr;
}

void RemplitDav1d(TDav1d &t, void *b)
{
    bool complete = true;
    PIVORELLE_FONCTIONS_DAV1D(PIVORELLE_TROUVE)
    if (!complete)
        t.dav1d_open = nullptr;
}

#undef PIVORELLE_TROUVE

} // namespace

const TLibHeif *LibHeif()
{
    static const std::unique_ptr<const TLibHeif> table = Charge("libheif.so.1", RemplitHeif);
    return table && table->heif_init ? table.get() : nullptr;
}

const TLibDe265 *LibDe265()
{
    static const std::unique_ptr<const TLibDe265> table = Charge("libde265.so.0", RemplitDe265);
    return table && table->de265_new_decoder ? table.get() : nullptr;
}

const TDav1d *Dav1d()
{
    static const std::unique_ptr<const TDav1d> table = Charge("libdav1d.so.6", RemplitDav1d);
    return table && table->dav1d_open ? table.get() : nullptr;
}

} // namespace Photos
