/*
 * Stores the paths in a deque and threads a doubly linked list through its elements, which the
 * random draw walks from the head; the suffix tests work on raw name bytes, without allocating.
 */
#include "catalogue.h"

#include "platform/hasard.h"

#include <string_view>

using namespace Plateforme;

void TCatalogue::Vide()
{
    // The suffix lists and PhotosPassees are left as they were.
    Premier = nullptr;
    Dernier = nullptr;
    NbElements = 0;
    maillons.clear();
}

void TCatalogue::AjoutElement(const QByteArray &dossier, const QByteArray &nom)
{
    TElement &nouveau = maillons.emplace_back();
    nouveau.Nom.reserve(dossier.size() + 1 + nom.size());
    nouveau.Nom.append(dossier).append('/').append(nom);
    if (NbElements == 0) {
        Premier = &nouveau;
    } else {
        Dernier->Suivant = &nouveau;
        nouveau.Precedent = Dernier;
    }
    Dernier = &nouveau;
    ++NbElements;
}

QByteArray TCatalogue::DonneNom() const
{
    Reamorce();
    quint32 k = Aleatoire(NbElements);
    const TElement *e = Premier;
    // Follows k links from the head, so k = 0 gives Premier; k must stay below NbElements or e
    // runs off the end.
    while (k-- > 0)
        e = e->Suivant;
    return e->Nom;
}

namespace {

// La fin du nom, comparée sur place sans tenir compte de la casse (ASCII) ; fin est en
// minuscules.
bool FinitPar(const char *nom, qsizetype longueur, std::string_view fin)
{
    const auto n = static_cast<qsizetype>(fin.size());
    if (longueur < n)
        return false;
    const char *p = nom + longueur - n;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        // Only the name is folded: 'B' (66) plus 32 gives 'b', while bytes outside A-Z must match
        // exactly.
        if ((c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c) != fin[static_cast<size_t>(i)])
            return false;
    }
    return true;
}

} // namespace

bool FinitParBmp(const char *nom, qsizetype longueur)
{
    return FinitPar(nom, longueur, ".bmp");
}

bool FinitParUne(const char *nom, qsizetype longueur, const QByteArrayList &fins)
{
    // An empty list matches nothing, but an empty suffix would match every name.
    for (const QByteArray &fin : fins)
        if (FinitPar(nom, longueur, std::string_view(fin.constData(), size_t(fin.size()))))
            return true;
    return false;
}
