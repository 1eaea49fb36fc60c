/*
 * Converts decoded YCbCr (or GBR) planes straight into a 32-bit QImage, at full size or averaged
 * down in the same pass. A TPrise registers itself as the current one of its thread; the decoder
 * then offers its planes to Prend, which compares them with what that TPrise expects and hands
 * them to DepuisPlans. There a TConversion is built once and shared read-only by the bands, which
 * read codes row by row and write separate output rows. A passed deadline raises a flag common to
 * the bands, and the whole image is then dropped.
 */
#include "plans.h"

#include "images/commun/ajustement.h"
#include "images/commun/bandes.h"
#include "images/commun/hdr.h"

#include <QColorSpace>
#include <algorithm>
#include <atomic>
#include <vector>

namespace Photos {
namespace {

// Top of a per-thread stack linked through precedente. Prend and Oublie must therefore run on the
// thread that built the TPrise; elsewhere they find null, or another TPrise.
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
    // Matrix 0 also ends here, with kr and kb left untouched, so callers test for it separately.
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

    // Needs bits of at least 8, or the shift by bits - 8 is undefined; DepuisPlans checks this
    // first.
    TConversion(const TCicp &cicp, int bits)
    {
        const float plein = float((1 << bits) - 1), pas = float(1 << (bits - 8));
        Identite = cicp.Matrice == 0;
        // Identity is treated as full range whatever Pleine says, and its chroma gets no offset
        // since those planes hold B and R, which are unsigned.
        if (cicp.Pleine || Identite) {
            EchelleY = EchelleC = 1 / plein;
            DecalageY = 0;
            DecalageC = Identite ? 0 : -float(1 << (bits - 1)) / plein;
        } else {
            // Limited range scales with depth: at 10 bits pas is 4, so luma 64 gives 64/876 -
            // 16/219 = 0 and luma 940 gives 1.
            EchelleY = 1 / (219 * pas), DecalageY = -16 / 219.0f;
            EchelleC = 1 / (224 * pas), DecalageC = -128 / 224.0f;
        }
        float kr = 0, kb = 0;
        Coefficients(cicp.Matrice, kr, kb);
        const float kg = 1 - kr - kb;
        // For matrix 1, kg is 0.7152, hence Rv = 1.5748, Bb = 1.8556, Gb ≈ 0.187 and Gv ≈ 0.468.
        Rv = 2 * (1 - kr), Bb = 2 * (1 - kb);
        Gb = Identite ? 0 : 2 * kb * (1 - kb) / kg, Gv = Identite ? 0 : 2 * kr * (1 - kr) / kg;
        if (const TTransfertHdr t = TransfertHdr(cicp.Transfert); t != TTransfertHdr::Aucun)
            Hdr.emplace(t, PrimairesH273(cicp.Primaires));
    }

    // Des codes (moyens, pour une image réduite) vers un pixel de Qt ; gris : Y' seul.
    QRgb Codes(float y, float cb, float cr, bool gris) const
    {
        const float l = y * EchelleY + DecalageY;
        if (gris)
            return Pixel(l, l, l);
        const float u = cb * EchelleC + DecalageC, v = cr * EchelleC + DecalageC;
        if (Identite)
            return Pixel(v, l, u);
        return Pixel(l + Rv * v, l - Gb * u - Gv * v, l + Bb * u);
    }

    QRgb Pixel(float r, float v, float b) const
    {
        if (Hdr)
            return Hdr->Pixel(r, v, b);
        // Limited-range codes below black or above white, and saturated chroma, fall outside 0 to
        // 1, hence the clamp before rounding: luma 10 at 8 bits gives about -0.027 and becomes 0.
        // The HDR path above receives the values unclamped.
        const auto octet = [](float x) { return int(std::clamp(x, 0.0f, 1.0f) * 255 + 0.5f); };
        return qRgb(octet(r), octet(v), octet(b));
    }
};

// Une ligne des plans, pour chaque pixel ses trois codes (la chrominance de la plus
// proche ; aucune pour le gris) : f(x, y', cb, cr).
template <typename T, typename F> void Codes(const TPlans &p, int y, F &&f)
{
    // Pas counts bytes, so the row offset is added before the cast to T.
    const auto *luma = reinterpret_cast<const T *>(p.Plan[0] + y * p.Pas[0]);
    if (p.Gris) {
        for (int x = 0; x < p.Largeur; ++x)
            f(x, luma[x], 0, 0);
        return;
    }
    // In 4:2:0, row 5 reads chroma row 2, and column 5 reads chroma column 2.
    const int yc = y >> p.DecalageY;
    const auto *cb = reinterpret_cast<const T *>(p.Plan[1] + yc * p.Pas[1]);
    const auto *cr = reinterpret_cast<const T *>(p.Plan[2] + yc * p.Pas[2]);
    for (int x = 0; x < p.Largeur; ++x)
        f(x, luma[x], cb[x >> p.DecalageX], cr[x >> p.DecalageX]);
}

template <typename F> void CodesDeLaLigne(const TPlans &p, int y, F &&f)
{
    if (p.Bits > 8)
        Codes<uint16_t>(p, y, f);
    else
        Codes<uint8_t>(p, y, f);
}

using Ajustement::Part;
using Ajustement::TPart;

// Les lignes réduites [haut, bas) : chacune la moyenne exacte des codes des surfaces qu'elle
// couvre, convertie ensuite (Y'CbCr vers R'V'B' est affine : la moyenne des codes donne celle
// des couleurs, aux couleurs hors de la gamme près) ; deux lignes de sommes.
void ReduitBande(const TPlans &p, const TConversion &c, const std::vector<TPart> &colonnes,
                 QImage &image, int haut, int bas, const TEcheance *echeance,
                 std::atomic<bool> &abandon)
{
    const int h = p.Hauteur, rl = image.width(), rh = image.height();
    // Dividing by this presumes that the weights reaching one reduced pixel add up to Largeur
    // across and h down. From 5 columns to 2, each source column weighs 2 and each reduced one
    // collects 5: 2 + 2 + 1, then 1 + 2 + 2.
    const float total = float(qint64(p.Largeur) * h);
    std::vector<uint32_t> ligne(size_t(rl) * 3);
    std::vector<uint64_t> sommes(size_t(rl) * 3 * 2);
    int rang = haut; // la ligne réduite des premières sommes
    const auto ecrit = [&]() {
        if (rang >= haut && rang < bas) {
            auto *sortie = reinterpret_cast<QRgb *>(image.scanLine(rang));
            const uint64_t *s = sommes.data();
            for (int x = 0; x < rl; ++x, s += 3)
                sortie[x] =
                    c.Codes(float(s[0]) / total, float(s[1]) / total, float(s[2]) / total, p.Gris);
        }
        // The second row of sums becomes the first, keeping what a straddling source row has
        // already given to the next reduced row.
        std::copy(sommes.begin() + rl * 3, sommes.end(), sommes.begin());
        std::fill(sommes.begin() + rl * 3, sommes.end(), 0);
        ++rang;
    };
    // Rounds down here and up for fin, so a source row straddling two bands is read by both. With
    // 5 rows reduced to 2, band [1, 2) reads rows 2 to 4, and row 2 is also read by band [0, 1).
    const int debut = int(qint64(haut) * h / rh);
    const int fin = int(std::min<qint64>(h, (qint64(bas) * h + rh - 1) / rh));
    for (int y = debut; y < fin; ++y) {
        if ((y & 31) == 0 && echeance && echeance->Depassee()) {
            abandon = true;
            return;
        }
        const TPart v = Part(y, rh, h);
        // Finished rows must be written before this source row is added, so that its two targets
        // fall within the two rows of sums.
        while (v.Rang > rang)
            ecrit();
        std::fill(ligne.begin(), ligne.end(), 0);
        CodesDeLaLigne(p, y, [&](int x, uint32_t luma, uint32_t cb, uint32_t cr) {
            const TPart &k = colonnes[size_t(x)];
            uint32_t *s = &ligne[size_t(k.Rang) * 3];
            const auto premiere = uint32_t(k.Premiere), seconde = uint32_t(k.Seconde);
            s[0] += premiere * luma, s[1] += premiere * cb, s[2] += premiere * cr;
            // For the last reduced column s[3] would lie past the end of ligne; its second share
            // has to be zero.
            if (seconde)
                s[3] += seconde * luma, s[4] += seconde * cb, s[5] += seconde * cr;
        });
        // La ligne source appartient à la ligne réduite v.Rang, et pour une part à la suivante.
        for (int part = 0; part < 2; ++part) {
            const qint64 poids = part ? v.Seconde : v.Premiere;
            // Negative when the share belongs to the row before haut, which the neighbouring band
            // adds up itself.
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
    // Enlarging is refused because a TPart can split a source pixel between two reduced ones at
    // most. The depth limits protect the shifts in TConversion and the 16-bit reads.
    if (!MatriceConnue(cicp) || plans.Bits < 8 || plans.Bits > 16 || taille.isEmpty() ||
        taille.width() > plans.Largeur || taille.height() > plans.Hauteur)
        return {};
    QImage image(taille, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const TConversion conversion(cicp, plans.Bits);
    std::atomic<bool> abandon{false};
    if (taille == QSize(plans.Largeur, plans.Hauteur)) {
        // The image must stay unshared until the bands are done: scanLine detaches a shared
        // QImage, and rows would then go to different buffers.
        EnBandes(plans.Hauteur, [&](int haut, int bas) {
            for (int y = haut; y < bas && !abandon; ++y) {
                if ((y & 31) == 0 && echeance && echeance->Depassee())
                    abandon = true;
                auto *sortie = reinterpret_cast<QRgb *>(image.scanLine(y));
                CodesDeLaLigne(plans, y, [&](int x, uint32_t luma, uint32_t cb, uint32_t cr) {
                    sortie[x] = conversion.Codes(float(luma), float(cb), float(cr), plans.Gris);
                });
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
    // Stores the object's address, so it must stay in place while registered, and nested objects
    // must be destroyed in reverse order.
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
    // The HEVC decoder sets Largeur to 0 when chroma and luma depths differ; the size comparison
    // then refuses the planes, and the decoder copies them into a libheif image instead.
    if (!plein || !MatriceConnue(cicp) || QSize(plans.Largeur, plans.Hauteur) != prise->stockee)
        return false;
    prise->cicp = cicp;
    prise->prise = true;
    // The result can be null, for instance once the deadline has passed, yet Prend still returns
    // true: that means the planes were taken, not that an image exists. A later picture replaces
    // an earlier one.
    prise->image = DepuisPlans(plans, cicp, prise->taille, &prise->echeance);
    return true;
}

// Undoes a successful Prend when the decoder finds, after its last picture, that the stream was
// incomplete. It acts on the innermost TPrise and does nothing without one.
void TPrise::Oublie()
{
    if (Courante)
        Courante->image = {}, Courante->prise = false;
}

} // namespace Photos
