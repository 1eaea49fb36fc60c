#include "catalogue.h"

#include "platform/hasard.h"

#include <cstring>

using namespace Plateforme;

void TCatalogue::Vide()
{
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
    while (k-- > 0)
        e = e->Suivant;
    return e->Nom;
}

bool FinitParBmp(const QByteArray &nom)
{
    return nom.size() >= 3 && nom.right(3).compare("bmp", Qt::CaseInsensitive) == 0;
}

bool FinitParPhoto(const QByteArray &nom)
{
    for (const char *fin : {".jpg", ".jpeg", ".png", ".gif", ".webp", ".tif", ".tiff"}) {
        const qsizetype n = qsizetype(std::strlen(fin));
        if (nom.size() >= n && nom.right(n).compare(fin, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
