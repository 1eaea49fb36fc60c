// Les photos HEIF (HEIC des téléphones) et AVIF, lues par libheif.
#include "heif.h"

#include "boites-heif.h"
#include "greffons.h"
#include "grille.h"
#include "heif-liens.h"
#include "images/commun/ajustement.h"
#include "images/commun/bandes.h"
#include "images/commun/bornes.h"
#include "images/commun/hdr.h"
#include "images/commun/refus.h"
#include "plans.h"

#include "bitmap/limites.h"

#include <QColorSpace>
#include <QTransform>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace Photos {
namespace {

// libheif lit par ces rappels, au fil de ses besoins, à même le fichier ouvert. Il demande
// d'abord si le fichier va jusque-là, puis tient pour acquis que la lecture réussira (il
// s'arrête sur une assertion sinon) : l'échéance ne se regarde qu'à cette question. Pour une
// grille lue tuile à tuile, il voit ses tuiles dévoilées : ces octets-là perdent leur bit 0.
struct TFichierHeif
{
    QIODevice &Fichier;
    const TEcheance &Echeance;
    std::vector<qint64> Devoilees = {}; // en ordre
};

QIODevice &Fichier(void *f)
{
    return static_cast<TFichierHeif *>(f)->Fichier;
}

int64_t Position(void *f)
{
    return Fichier(f).pos();
}

int Lire(void *donnees, size_t n, void *f)
{
    const qint64 debut = Fichier(f).pos();
    if (Fichier(f).read(static_cast<char *>(donnees), qint64(n)) != qint64(n))
        return 1;
    const std::vector<qint64> &devoilees = static_cast<TFichierHeif *>(f)->Devoilees;
    for (auto i = std::lower_bound(devoilees.begin(), devoilees.end(), debut);
         i != devoilees.end() && *i < debut + qint64(n); ++i)
        static_cast<uchar *>(donnees)[*i - debut] &= 0xFE;
    return 0;
}

int Deplacer(int64_t position, void *f)
{
    return position >= 0 && position <= Fichier(f).size() && Fichier(f).seek(position) ? 0 : 1;
}

// Le fichier ne grandit pas pendant qu'on le lit : au-delà de sa fin, rien ne viendra. Une
// position négative (un décalage de plus de 2⁶³ que libheif a lu tel quel) n'y est pas non plus.
heif_reader_grow_status AttendreTaille(int64_t cible, void *f)
{
    const bool dedans = cible >= 0 && cible <= Fichier(f).size() &&
                        !static_cast<TFichierHeif *>(f)->Echeance.Depassee();
    return dedans ? heif_reader_grow_status_size_reached : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader Rappels{1, Position, Lire, Deplacer, AttendreTaille};

struct TLibere
{
    void operator()(heif_context *c) const { LibHeif()->heif_context_free(c); }
    void operator()(const heif_image_handle *p) const { LibHeif()->heif_image_handle_release(p); }
    void operator()(heif_decoding_options *o) const { LibHeif()->heif_decoding_options_free(o); }
    void operator()(heif_image *i) const { LibHeif()->heif_image_release(i); }
    void operator()(heif_color_profile_nclx *p) const
    {
        LibHeif()->heif_nclx_color_profile_free(p);
    }
};

// libheif se charge et se prépare une fois pour tout le programme : ses greffons de décodage,
// et le nôtre pour HEVC avant le sien. Nul si la bibliothèque manque.
const TLibHeif *Bibliotheque()
{
    static const TLibHeif *const prete = [] {
        const TLibHeif *h = LibHeif();
        if (h && h->heif_init(nullptr).code != heif_error_Ok)
            return static_cast<const TLibHeif *>(nullptr);
        for (const heif_decoder_plugin *greffon : {GreffonHevc(), GreffonAv1()})
            if (h && greffon)
                h->heif_register_decoder_plugin(greffon);
        return h;
    }();
    return prete;
}

// L'espace de couleurs du profil : ICC s'il y en a un, sinon les primaires et la courbe
// de transfert d'un profil nclx (Display P3, BT.2020) ; invalide pour le sRGB et l'inconnu.
QColorSpace EspaceDeCouleurs(const TLibHeif &h, const heif_image_handle *image)
{
    const heif_color_profile_type type = h.heif_image_handle_get_color_profile_type(image);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        QByteArray icc(qsizetype(h.heif_image_handle_get_raw_color_profile_size(image)),
                       Qt::Uninitialized);
        if (h.heif_image_handle_get_raw_color_profile(image, icc.data()).code == heif_error_Ok)
            return QColorSpace::fromIccProfile(icc);
        return {};
    }
    // libheif peut rendre le profil avec une erreur (des primaires inconnues) : il est à
    // rendre dans tous les cas.
    heif_color_profile_nclx *nclx = nullptr;
    const bool lu = h.heif_image_handle_get_nclx_color_profile(image, &nclx).code == heif_error_Ok;
    std::unique_ptr<heif_color_profile_nclx, TLibere> profil(nclx);
    if (!lu || !nclx)
        return {};
    const auto primaires = nclx->color_primaries;
    const QPointF blanc(nclx->color_primary_white_x, nclx->color_primary_white_y);
    const QPointF rouge(nclx->color_primary_red_x, nclx->color_primary_red_y);
    const QPointF vert(nclx->color_primary_green_x, nclx->color_primary_green_y);
    const QPointF bleu(nclx->color_primary_blue_x, nclx->color_primary_blue_y);
    const bool lineaire = nclx->transfer_characteristics == heif_transfer_characteristic_linear;
    if (primaires != heif_color_primaries_SMPTE_EG_432_1 &&
        primaires != heif_color_primaries_ITU_R_BT_2020_2_and_2100_0)
        return lineaire ? QColorSpace(QColorSpace::SRgbLinear) : QColorSpace();
    return QColorSpace(blanc, rouge, vert, bleu,
                       lineaire ? QColorSpace::TransferFunction::Linear
                                : QColorSpace::TransferFunction::SRgb);
}

void LibereImage(void *image)
{
    LibHeif()->heif_image_release(static_cast<heif_image *>(image));
}

// Les octets R, V, B, A de libheif deviennent, sur place, les pixels de 32 bits de Qt
// (prémultipliés s'il y a un alpha) : l'image ne se copie plus ensuite.
void EnPixelsQt(uint8_t *pixels, QSize taille, int pas, bool alpha)
{
    for (int y = 0; y < taille.height(); ++y) {
        uint8_t *o = pixels + qsizetype(y) * pas;
        auto *p = reinterpret_cast<QRgb *>(o);
        if (alpha)
            for (int x = 0; x < taille.width(); ++x, o += 4)
                p[x] = qPremultiply(qRgba(o[0], o[1], o[2], o[3]));
        else
            for (int x = 0; x < taille.width(); ++x, o += 4)
                p[x] = qRgb(o[0], o[1], o[2]);
    }
}

// Le travail d'une grille : les tuiles qui couvrent l'image (libheif 1.15 ne décode qu'elles),
// chacune à sa taille déclarée, qui peut dépasser de loin sa part de l'image. La taille qui le
// mesure, pour l'échéance ; vide au-delà des bornes d'une image.
QSize Travail(const TStructureHeif &structure, QSize stockee)
{
    const QSize tuile = structure.Tuile;
    if (structure.Nature != "grid" || structure.Tuiles <= 0 || tuile.isEmpty())
        return stockee;
    if (!TailleAdmise(tuile))
        return {};
    const qint64 colonnes = (stockee.width() + tuile.width() - 1) / tuile.width();
    const qint64 lignes = (stockee.height() + tuile.height() - 1) / tuile.height();
    const qint64 travail =
        qMin(structure.Tuiles, colonnes * lignes) * tuile.width() * tuile.height();
    if (travail > Bitmap::PixelsMax)
        return {};
    const qint64 image = qint64(stockee.width()) * stockee.height();
    return travail <= image
               ? stockee
               : QSize(int((travail + stockee.height() - 1) / stockee.height()), stockee.height());
}

// libheif ne dit pas pourquoi il échoue : des données au-delà de la fin le disent.
QImage Echec(const TStructureHeif &structure)
{
    if (structure.Tronque)
        Refuse(TRefus::Tronque);
    return {};
}

// Le contexte de libheif sur le fichier ouvert, nul s'il ne se lit pas.
std::unique_ptr<heif_context, TLibere> Contexte(const TLibHeif &h, TFichierHeif &ouvert)
{
    std::unique_ptr<heif_context, TLibere> contexte(h.heif_context_alloc());
    h.heif_context_set_maximum_image_size_limit(contexte.get(), Bitmap::CoteMax);
    h.heif_context_set_max_decoding_threads(contexte.get(), FilsDeDecodage());
    if (!ouvert.Fichier.seek(0) ||
        h.heif_context_read_from_reader(contexte.get(), &Rappels, &ouvert, nullptr).code !=
            heif_error_Ok)
        contexte.reset();
    return contexte;
}

// Une grille réduite (--fit) se lit tuile à tuile, droit dans la sortie de cette taille.
QImage LitTuileATuile(const TLibHeif &h, QIODevice &fichier, const TStructureHeif &structure,
                      QSize montree, const heif_decoding_options &options,
                      const TEcheance &echeance)
{
    const TGrilleHeif &grille = *structure.Grille;
    TFichierHeif ouvert{fichier, echeance, {grille.Drapeaux.begin(), grille.Drapeaux.end()}};
    std::sort(ouvert.Devoilees.begin(), ouvert.Devoilees.end());
    const auto contexte = Contexte(h, ouvert);
    if (!contexte)
        return Echec(structure);
    int quarts = 0;
    for (const int q : grille.Quarts)
        quarts += q;
    const QImage image =
        ReduitTuileATuile(contexte.get(), grille, structure.Tuile,
                          quarts % 2 ? montree.transposed() : montree, options, echeance);
    return image.isNull() ? Echec(structure) : image;
}

// Le profil nclx du fichier, s'il en a un : il l'emporte sur ce que dit le flux. libheif peut
// le rendre avec une erreur (des primaires inconnues) : il est à rendre dans tous les cas.
std::optional<TCicp> Nclx(const TLibHeif &h, const heif_image_handle *image)
{
    heif_color_profile_nclx *nclx = nullptr;
    h.heif_image_handle_get_nclx_color_profile(image, &nclx);
    std::unique_ptr<heif_color_profile_nclx, TLibere> profil(nclx);
    if (!nclx)
        return std::nullopt;
    return TCicp{int(nclx->color_primaries), int(nclx->transfer_characteristics),
                 int(nclx->matrix_coefficients), nclx->full_range_flag != 0};
}

// Ce que les deux chemins de décodage reçoivent de la lecture.
struct TLecture
{
    const TLibHeif &H;
    const heif_image_handle *Image;
    const TStructureHeif &Structure;
    QSize Stockee, Annoncee;
    const TDemande &Demande;
};

// Vrai si les quarts de tour de l'image la couchent.
bool Couchee(const TStructureHeif &s)
{
    int quarts = 0;
    for (const TTransformation &t : s.Transformations)
        quarts += t.Rotation ? t.Valeur : 0;
    return quarts % 2;
}

// Comme libheif 1.15 : imir 0 retourne de haut en bas, 1 de gauche à droite.
QImage Transforme(QImage image, const TStructureHeif &s)
{
    for (const TTransformation &t : s.Transformations)
        image = t.Rotation ? image.transformed(QTransform().rotate(-90 * t.Valeur))
                           : image.mirrored(t.Valeur == 1, t.Valeur == 0);
    return image;
}

// Une image d'un seul tenant, HEVC ou AV1, sans alpha ni cadrage : ses plans se
// convertissent et se réduisent dès que le codec les rend (plans.h).
bool Directe(const TLecture &l, const std::optional<TCicp> &nclx)
{
    const TStructureHeif &s = l.Structure;
    const QSize tournee = Couchee(s) ? l.Stockee.transposed() : l.Stockee;
    return (s.Nature == "av01" || s.Nature == "hvc1") && !s.Cadrage && l.Annoncee == tournee &&
           (!nclx || MatriceConnue(*nclx));
}

// Vide si le greffon n'a pas donné ses plans (libheif décode alors de nouveau, par son chemin).
std::optional<QImage> LitDirecte(const TLecture &l, const std::optional<TCicp> &nclx)
{
    const QSize voulue = l.Demande.Cadre.isEmpty()
                             ? l.Annoncee
                             : Ajustement::TailleAjustee(l.Annoncee, l.Demande.Cadre);
    TPrise prise(l.Stockee, Couchee(l.Structure) ? voulue.transposed() : voulue, nclx,
                 l.Demande.Echeance);
    std::unique_ptr<heif_decoding_options, TLibere> options(l.H.heif_decoding_options_alloc());
    options->ignore_transformations = 1; // tournée et retournée ici, une fois réduite
    options->convert_hdr_to_8bit = 0;    // la coquille n'est jamais lue
    heif_image *coquille = nullptr;
    const heif_error e = l.H.heif_decode_image(l.Image, &coquille, heif_colorspace_undefined,
                                               heif_chroma_undefined, options.get());
    if (coquille)
        l.H.heif_image_release(coquille);
    if (e.code != heif_error_Ok)
        return Echec(l.Structure);
    if (!prise.Prise())
        return std::nullopt;
    QImage image = prise.Image();
    if (image.isNull())
        return image;
    image = Transforme(std::move(image), l.Structure);
    if (TransfertHdr(prise.Cicp().Transfert) == TTransfertHdr::Aucun)
        image.setColorSpace(EspaceDeCouleurs(l.H, l.Image));
    return image;
}

// Un signal PQ ou HLG que libheif convertit lui-même (une grille, un alpha, un miroir) : en
// RVB de 16 bits, puis ramené à sRGB.
QImage LitHdr(const TLecture &l, const TCicp &nclx, bool alpha)
{
    std::unique_ptr<heif_decoding_options, TLibere> options(l.H.heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 0;
    heif_image *brute = nullptr;
    if (l.H.heif_decode_image(l.Image, &brute, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RRGGBBAA_LE
                                    : heif_chroma_interleaved_RRGGBB_LE,
                              options.get())
            .code != heif_error_Ok)
        return Echec(l.Structure);
    std::unique_ptr<heif_image, TLibere> decodee(brute);
    int pas = 0;
    const uint8_t *pixels =
        l.H.heif_image_get_plane_readonly(brute, heif_channel_interleaved, &pas);
    const int bits = l.H.heif_image_get_bits_per_pixel_range(brute, heif_channel_interleaved);
    const int canaux = alpha ? 4 : 3;
    const QSize taille(l.H.heif_image_get_width(brute, heif_channel_interleaved),
                       l.H.heif_image_get_height(brute, heif_channel_interleaved));
    if (!pixels || taille != l.Annoncee || bits < 8 || bits > 16 ||
        pas < 2 * canaux * taille.width())
        return {};
    QImage image(taille, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const TVersSdr versSdr(TransfertHdr(nclx.Transfert), PrimairesH273(nclx.Primaires));
    EnBandes(taille.height(), [&](int haut, int bas) {
        for (int y = haut; y < bas; ++y)
            versSdr.Ligne(reinterpret_cast<const quint16 *>(pixels + qsizetype(y) * pas), canaux,
                          (1 << bits) - 1, reinterpret_cast<QRgb *>(image.scanLine(y)),
                          taille.width());
    });
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

} // namespace

// Seule une boîte « ftyp » en tête fait charger libheif ; sans elle, le fichier est pris pour
// un HEIF, que la lecture refusera. Une suite d'images (« avis », « msf1 ») qui se dit aussi
// faite d'images fixes (« mif1 ») a son image principale : c'est elle qu'on montre.
bool EstHeif(QByteArrayView tete)
{
    if (tete.size() < 12 || tete.sliced(4, 4) != "ftyp")
        return false;
    const TLibHeif *h = Bibliotheque();
    if (!h)
        return true;
    const auto *octets = reinterpret_cast<const uint8_t *>(tete.data());
    const int n = int(tete.size());
    const heif_filetype_result type = h->heif_check_filetype(octets, n);
    if (type == heif_filetype_yes_supported)
        return true;
    if (type == heif_filetype_no)
        return false;
    for (const char *marque : {"mif1", "avif", "heic"})
        if (h->heif_has_compatible_brand(octets, n, marque) == 1)
            return true;
    return false;
}

// L'image principale, tournée et retournée comme le fichier le dit ; la taille annoncée est
// bornée avant tout décodage. Une image d'un seul tenant se réduit au cadre dès ses plans
// décodés ; une grille se décode entière (libheif ne sait pas réduire en décodant).
QImage LitHeif(QIODevice &fichier, const TDemande &demande)
{
    const TLibHeif *h = Bibliotheque();
    if (!h)
        return {};
    const TStructureHeif structure = StructureHeif(fichier);
    TFichierHeif ouvert{fichier, demande.Echeance};
    const auto contexte = Contexte(*h, ouvert);
    if (!contexte)
        return Echec(structure);
    heif_image_handle *brut = nullptr;
    if (h->heif_context_get_primary_image_handle(contexte.get(), &brut).code != heif_error_Ok)
        return {};
    std::unique_ptr<const heif_image_handle, TLibere> principale(brut);
    const QSize annoncee(h->heif_image_handle_get_width(brut),
                         h->heif_image_handle_get_height(brut));
    const QSize stockee(h->heif_image_handle_get_ispe_width(brut),
                        h->heif_image_handle_get_ispe_height(brut));
    const QSize travail = Travail(structure, stockee);
    if (!TailleAdmise(annoncee) || !TailleAdmise(stockee) || travail.isEmpty())
        return {};
    demande.Echeance.Accorde(travail);
    demande.Echeance.CompteLeProcessus();
    PoseFilsParTuile(structure.Tuiles);
    const TPourLeFil pourLeFil(demande.Echeance);

    const bool alpha = h->heif_image_handle_has_alpha_channel(brut);
    const std::optional<TCicp> nclx = Nclx(*h, brut);
    const TLecture lecture{*h, brut, structure, stockee, annoncee, demande};
    if (!alpha && Directe(lecture, nclx))
        if (std::optional<QImage> image = LitDirecte(lecture, nclx))
            return *std::move(image);
    if (nclx && TransfertHdr(nclx->Transfert) != TTransfertHdr::Aucun)
        return LitHdr(lecture, *nclx, alpha);
    // Plus de 8 bits : libheif les ramène d'abord à 8 bits, plans à côté des plans ; en RVB de
    // 24 bits, sa conversion reste sous le pic du décodage (le passage à 32 bits vient après,
    // les plans rendus).
    const bool profonde = h->heif_image_handle_get_luma_bits_per_pixel(brut) > 8 ||
                          h->heif_image_handle_get_chroma_bits_per_pixel(brut) > 8;
    const bool rvb = profonde && !alpha;
    std::unique_ptr<heif_decoding_options, TLibere> options(h->heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 1; // 10 et 12 bits : l'écran n'en montre que 8
    const QSize montree = Ajustement::TailleAjustee(annoncee, demande.Cadre);
    if (structure.Grille && structure.Grille->Sortie == stockee && !alpha && montree != annoncee) {
        QImage image = LitTuileATuile(*h, fichier, structure, montree, *options, demande.Echeance);
        image.setColorSpace(EspaceDeCouleurs(*h, brut));
        return image;
    }
    heif_image *decodee = nullptr;
    // Sinon en RVBA de 32 bits, même opaque : passés sur place au format de Qt, les pixels ne
    // se copient plus ensuite (ni par la réduction, ni par le fond). En RVB, le passage à
    // 32 bits tenait les deux images à la fois, 7 octets par pixel au lieu de 4.
    if (h->heif_decode_image(brut, &decodee, heif_colorspace_RGB,
                             rvb ? heif_chroma_interleaved_RGB : heif_chroma_interleaved_RGBA,
                             options.get())
            .code != heif_error_Ok)
        return Echec(structure);
    int pas = 0;
    uint8_t *pixels = const_cast<uint8_t *>(
        h->heif_image_get_plane_readonly(decodee, heif_channel_interleaved, &pas));
    const QSize taille(h->heif_image_get_width(decodee, heif_channel_interleaved),
                       h->heif_image_get_height(decodee, heif_channel_interleaved));
    if (!pixels || taille != annoncee || pas < (rvb ? 3 : 4) * taille.width()) {
        h->heif_image_release(decodee);
        return {};
    }
    if (!rvb)
        EnPixelsQt(pixels, taille, pas, alpha);
    // L'image de QImage est celle de libheif, sans copie ; elle la rend en mourant.
    QImage image(pixels, taille.width(), taille.height(), pas,
                 rvb     ? QImage::Format_RGB888
                 : alpha ? QImage::Format_ARGB32_Premultiplied
                         : QImage::Format_RGB32,
                 LibereImage, decodee);
    image.setColorSpace(EspaceDeCouleurs(*h, brut));
    return image;
}

} // namespace Photos
