#include "formats.h"
#include "photos.h"
#include "structures.h"

namespace Photos {
namespace {

bool EstRst(int marqueur)
{
    return marqueur >= 0xD0 && marqueur <= 0xD7;
}

// Passe les octets étrangers entre deux segments (la bibliothèque les saute aussi), puis le
// remplissage : rend le marqueur, ou -1 à la fin.
int MarqueurSuivant(TFlux &flux)
{
    if (!flux.AvanceJusqua(0xFF))
        return -1;
    int octet = flux.Octet();
    while (octet == 0xFF)
        octet = flux.Octet();
    return octet;
}

// Après un segment SOS : les données codées, où 0xFF n'est suivi que de 0 (octet doublé),
// d'un marqueur RST ou d'un remplissage. Rend le marqueur qui les finit, ou -1.
int FinDonneesCodees(TFlux &flux)
{
    for (;;) {
        const int marqueur = MarqueurSuivant(flux);
        if (marqueur != 0x00 && !EstRst(marqueur))
            return marqueur;
    }
}

} // namespace

bool JpegComplet(TFlux &flux)
{
    if (flux.Octet() != 0xFF || flux.Octet() != 0xD8)
        return false;
    int marqueur = MarqueurSuivant(flux);
    while (marqueur >= 0) {
        if (marqueur == 0xD9)
            return true;
        if (marqueur == 0x01 || marqueur == 0xD8 || EstRst(marqueur)) {
            marqueur = MarqueurSuivant(flux);
            continue;
        }
        const int haut = flux.Octet(), bas = flux.Octet();
        const int longueur = haut << 8 | bas;
        if (bas < 0 || longueur < 2 || !flux.Saute(longueur - 2))
            return false;
        marqueur = marqueur == 0xDA ? FinDonneesCodees(flux) : MarqueurSuivant(flux);
    }
    return false;
}

// Le contrôle parcourt le fichier une fois, puis le lecteur de Qt le relit depuis le début.
QImage LitJpeg(QIODevice &fichier, QSize cadre)
{
    TFlux flux(fichier);
    if (!JpegComplet(flux) || !fichier.seek(0))
        return {};
    return LitParQt(fichier, "jpeg", cadre);
}

} // namespace Photos
