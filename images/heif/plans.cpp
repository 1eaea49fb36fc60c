#include "plans.h"

#include "images/commun/bandes.h"
#include "images/commun/hdr.h"

#include <QColorSpace>
#include <algorithm>
#include <atomic>
#include <vector>

namespace Photos {
namespace {

thread_local TPrise *Courante = nullptr;

// Kr et Kb des matrices de H.273 ; 0 est l'identité (G, B, R dans Y, Cb, Cr). Ce que
// libheif prend pour « non dit » (2) et pour l'inconnu : BT.601.
bool Coefficients(int matrice, float &kr, float &kb)
{
    switch (matrice) {
    case 1:
        kr = 0.2126f, kb = 0.0722f;
        return true;
    case 4:
        kr = 0.30f, kb = 0.11f;
        return true;
    case 2:
    case 5:
    case 6:
        kr = 0.299f, kb = 0.114f;
        return true;
    case 7:
        kr = 0.212f, kb = 0.087f;
        return true;
    case 9:
    case 10:
        kr = 0.2627f, kb = 0.0593f;
        return true;
    default:
        return false;
    }
}

// Des codes vers le signal R'V'B' (0 à 1), et ce signal vers l'écran.
struct TConversion
{
    float EchelleY, DecalageY, EchelleC, DecalageC;
    float Rv, Gb, Gv, Bb; // R' = Y' + Rv·Cr ; G' = Y' − Gb·Cb − Gv·Cr ; B' = Y' + Bb·Cb
    bool Identite;
    std::optional<TVersSdr> Hdr;

    TConversion(const TCicp &cicp, int bits)
    {
        const float plein = float((1 << bits) - 1), pas = float(1 << (bits - 8));
        Identite = cicp.Matrice == 0;
        if (cicp.Pleine || Identite) {
            EchelleY = EchelleC = 1 / plein;
            DecalageY = 0;
            DecalageC = Identite ? 0 : -float(1 << (bits - 1)) / plein;
        } else {
            EchelleY = 1 / (219 * pas), DecalageY = -16 / 219.0f;
            EchelleC = 1 / (224 * pas), DecalageC = -128 / 224.0f;
        }
        float kr = 0, kb = 0;
        Coefficients(cicp.Matrice, kr, kb);
        const float kg = 1 - kr - kb;
        Rv = 2 * (1 - kr), Bb = 2 * (1 - kb);
        Gb = Identite ? 0 : 2 * kb * (1 - kb) / kg, Gv = Identite ? 0 : 2 * kr * (1 - kr) / kg;
        if (const TTransfertHdr t = TransfertHdr(cicp.Transfert); t != TTransfertHdr::Aucun)
            Hdr.emplace(t, PrimairesH273(cicp.Primaires));
    }

    QRgb Pixel(float r, float v, float b) const
    {
        if (Hdr)
            return Hdr->Pixel(r, v, b);
        const auto octet = [](float x) { return int(std::clamp(x, 0.0f, 1.0f) * 255 + 0.5f); };
        return qRgb(octet(r), octet(v), octet(b));
    }
};

// Une ligne des plans en pixels de Qt ; la chrominance de la plus proche.
template <typename T> void Ligne(const TPlans &p, const TConversion &c, int y, QRgb *sortie)
{
    const auto *luma = reinterpret_cast<const T *>(p.Plan[0] + y * p.Pas[0]);
    if (p.Gris) {
        for (int x = 0; x < p.Largeur; ++x) {
            const float l = float(luma[x]) * c.EchelleY + c.DecalageY;
            sortie[x] = c.Pixel(l, l, l);
        }
        return;
    }
    const int yc = y >> p.DecalageY;
    const auto *cb = reinterpret_cast<const T *>(p.Plan[1] + yc * p.Pas[1]);
    const auto *cr = reinterpret_cast<const T *>(p.Plan[2] + yc * p.Pas[2]);
    for (int x = 0; x < p.Largeur; ++x) {
        const int xc = x >> p.DecalageX;
        const float l = float(luma[x]) * c.EchelleY + c.DecalageY;
        const float u = float(cb[xc]) * c.EchelleC + c.DecalageC;
        const float v = float(cr[xc]) * c.EchelleC + c.DecalageC;
        if (c.Identite)
            sortie[x] = c.Pixel(v, l, u);
        else
            sortie[x] = c.Pixel(l + c.Rv * v, l - c.Gb * u - c.Gv * v, l + c.Bb * u);
    }
}

void LigneDesPlans(const TPlans &p, const TConversion &c, int y, QRgb *sortie)
{
    if (p.Bits > 8)
        Ligne<uint16_t>(p, c, y, sortie);
    else
        Ligne<uint8_t>(p, c, y, sortie);
}

// Ce que le pixel source n, sur un axe de `source` pixels réduit à `reduit`, donne au
// pixel réduit où il commence et, s'il le déborde, au suivant (en unités où un pixel source
// vaut `reduit` et un pixel réduit `source`).
struct TPart
{
    int Rang;
    uint32_t Premiere, Seconde;
};

TPart Part(qint64 n, qint64 reduit, qint64 source)
{
    const qint64 debut = n * reduit, fin = debut + reduit;
    const int rang = int(debut / source);
    const qint64 bord = (rang + 1) * source;
    return fin <= bord ? TPart{rang, uint32_t(reduit), 0}
                       : TPart{rang, uint32_t(bord - debut), uint32_t(fin - bord)};
}

// Les lignes réduites [haut, bas) : chacune la moyenne exacte des surfaces qu'elle couvre,
// des lignes source converties une à une ; deux lignes de sommes.
void ReduitBande(const TPlans &p, const TConversion &c, const std::vector<TPart> &colonnes,
                 QImage &image, int haut, int bas, const TEcheance *echeance,
                 std::atomic<bool> &abandon)
{
    const int l = p.Largeur, h = p.Hauteur, rl = image.width(), rh = image.height();
    const qint64 total = qint64(l) * h;
    std::vector<QRgb> source(static_cast<size_t>(l));
    std::vector<uint32_t> ligne(size_t(rl) * 3);
    std::vector<uint64_t> sommes(size_t(rl) * 3 * 2);
    int rang = haut; // la ligne réduite des premières sommes
    const auto ecrit = [&]() {
        if (rang >= haut && rang < bas) {
            auto *sortie = reinterpret_cast<QRgb *>(image.scanLine(rang));
            const uint64_t *s = sommes.data();
            for (int x = 0; x < rl; ++x, s += 3)
                sortie[x] = qRgb(int((s[0] + total / 2) / total), int((s[1] + total / 2) / total),
                                 int((s[2] + total / 2) / total));
        }
        std::copy(sommes.begin() + rl * 3, sommes.end(), sommes.begin());
        std::fill(sommes.begin() + rl * 3, sommes.end(), 0);
        ++rang;
    };
    const int debut = int(qint64(haut) * h / rh);
    const int fin = int(std::min<qint64>(h, (qint64(bas) * h + rh - 1) / rh));
    for (int y = debut; y < fin; ++y) {
        if ((y & 31) == 0 && echeance && echeance->Depassee()) {
            abandon = true;
            return;
        }
        const TPart v = Part(y, rh, h);
        while (v.Rang > rang)
            ecrit();
        LigneDesPlans(p, c, y, source.data());
        std::fill(ligne.begin(), ligne.end(), 0);
        for (int x = 0; x < l; ++x) {
            const TPart &k = colonnes[size_t(x)];
            const QRgb q = source[size_t(x)];
            uint32_t *s = &ligne[size_t(k.Rang) * 3];
            s[0] += k.Premiere * uint32_t(qRed(q)), s[1] += k.Premiere * uint32_t(qGreen(q));
            s[2] += k.Premiere * uint32_t(qBlue(q));
            if (k.Seconde) {
                s[3] += k.Seconde * uint32_t(qRed(q)), s[4] += k.Seconde * uint32_t(qGreen(q));
                s[5] += k.Seconde * uint32_t(qBlue(q));
            }
        }
        // La ligne source appartient à la ligne réduite v.Rang, et pour une part à la suivante.
        for (int part = 0; part < 2; ++part) {
            const uint32_t poids = part ? v.Seconde : v.Premiere;
            const int cible = v.Rang + part - rang;
            if (poids == 0 || cible < 0 || cible > 1)
                continue;
            uint64_t *s = &sommes[size_t(cible) * size_t(rl) * 3];
            for (size_t i = 0; i < ligne.size(); ++i)
                s[i] += uint64_t(poids) * ligne[i];
        }
    }
    while (rang < bas)
        ecrit();
}

} // namespace

bool MatriceConnue(const TCicp &cicp)
{
    float kr, kb;
    return cicp.Matrice == 0 || Coefficients(cicp.Matrice, kr, kb);
}

QImage DepuisPlans(const TPlans &plans, const TCicp &cicp, QSize taille, const TEcheance *echeance)
{
    if (!MatriceConnue(cicp) || plans.Bits < 8 || plans.Bits > 16 || taille.isEmpty() ||
        taille.width() > plans.Largeur || taille.height() > plans.Hauteur)
        return {};
    QImage image(taille, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const TConversion conversion(cicp, plans.Bits);
    std::atomic<bool> abandon{false};
    if (taille == QSize(plans.Largeur, plans.Hauteur)) {
        EnBandes(plans.Hauteur, [&](int haut, int bas) {
            for (int y = haut; y < bas && !abandon; ++y) {
                if ((y & 31) == 0 && echeance && echeance->Depassee())
                    abandon = true;
                LigneDesPlans(plans, conversion, y, reinterpret_cast<QRgb *>(image.scanLine(y)));
            }
        });
    } else {
        std::vector<TPart> colonnes(size_t(plans.Largeur));
        for (int x = 0; x < plans.Largeur; ++x)
            colonnes[size_t(x)] = Part(x, taille.width(), plans.Largeur);
        EnBandes(taille.height(), [&](int haut, int bas) {
            ReduitBande(plans, conversion, colonnes, image, haut, bas, echeance, abandon);
        });
    }
    if (abandon)
        return {};
    if (conversion.Hdr)
        image.setColorSpace(QColorSpace::SRgb);
    return image;
}

TPrise::TPrise(QSize stockee, QSize taille, std::optional<TCicp> conteneur,
               const TEcheance &echeance)
    : stockee(stockee), taille(taille), conteneur(conteneur), echeance(echeance),
      precedente(Courante)
{
    Courante = this;
}

TPrise::~TPrise()
{
    Courante = precedente;
}

bool TPrise::Prend(const TPlans &plans, const TCicp &duFlux)
{
    TPrise *prise = Courante;
    if (!prise)
        return false;
    const TCicp cicp = prise->conteneur.value_or(duFlux);
    const bool plein = plans.Plan[0] && (plans.Gris || (plans.Plan[1] && plans.Plan[2]));
    if (!plein || !MatriceConnue(cicp) || QSize(plans.Largeur, plans.Hauteur) != prise->stockee)
        return false;
    prise->cicp = cicp;
    prise->prise = true;
    prise->image = DepuisPlans(plans, cicp, prise->taille, &prise->echeance);
    return true;
}

void TPrise::Oublie()
{
    if (Courante)
        Courante->image = {}, Courante->prise = false;
}

} // namespace Photos
