/*
 * Lets libheif decode AV1 images through dav1d. For each decoder, libheif calls Nouveau, pushes
 * the compressed bytes with Pousse, asks for the picture with Decode, then calls Libere. Decode
 * offers the decoded planes to TPrise first and copies them into a libheif image only if they are
 * not taken. The thread's deadline, when there is one, can stop the work between two calls to
 * dav1d.
 */
#include "greffons.h"

#include "bitmap/limites.h"
#include "heif-liens.h"
#include "plans.h"

#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

namespace Photos {
namespace {

struct TDecodeurAv1
{
    Dav1dContext *Contexte = nullptr;
    std::vector<uint8_t> Flux; // tant que libheif pousse
};

// Zero tells libheif that this plugin does not handle the format, which is also the answer when
// dav1d is not available.
int Priorite(heif_compression_format format)
{
    return format == heif_compression_AV1 && Dav1d() ? 200 : 0;
}

const char *Nom()
{
    return "dav1d, une image à la fois";
}

heif_error Nouveau(void **decodeur)
{
    const TDav1d &d = *Dav1d();
    Dav1dSettings reglages;
    d.dav1d_default_settings(&reglages);
    // Les fils travaillent aux tuiles AV1 d'une même image.
    reglages.n_threads = qMax(1, FilsDUnDecodeur());
    // One frame at a time: dav1d gives the picture back without waiting for later frames, which a
    // still image does not have.
    reglages.max_frame_delay = 1;
    reglages.all_layers = 0;
    // Counted in pixels: dav1d refuses a larger frame instead of allocating it.
    reglages.frame_size_limit = unsigned(Bitmap::PixelsMax);
    auto nouveau = std::make_unique<TDecodeurAv1>();
    // If opening fails, the unique_ptr frees the structure; otherwise libheif holds it until
    // Libere.
    if (d.dav1d_open(&nouveau->Contexte, &reglages) < 0)
        return ErreurDeGreffon("dav1d");
    *decodeur = nouveau.release();
    return ReussiteDeGreffon;
}

void Libere(void *decodeur)
{
    std::unique_ptr<TDecodeurAv1> d(static_cast<TDecodeurAv1 *>(decodeur));
    // The context closes before Flux is destroyed, because dav1d may still refer to those bytes,
    // which it was lent without a copy.
    if (d->Contexte)
        Dav1d()->dav1d_close(&d->Contexte);
    // Ce que le codec a rendu retourne au système avant que libheif convertisse : ses fils
    // ont leurs propres réserves de malloc, qui le garderaient sinon. Pas à chaque tuile.
    d.reset();
    if (EcheanceDuFil())
        malloc_trim(0);
}

heif_error Pousse(void *decodeur, const void *donnees, size_t taille)
{
    auto &flux = static_cast<TDecodeurAv1 *>(decodeur)->Flux;
    const auto *p = static_cast<const uint8_t *>(donnees);
    // Pieces are joined end to end, so that Decode can hand dav1d a single contiguous block.
    flux.insert(flux.end(), p, p + taille);
    return ReussiteDeGreffon;
}

// Carries the colour description of the AV1 sequence over to the libheif image. If the allocation
// fails, the image simply goes without it.
void PoseProfil(const TLibHeif &h, heif_image *image, const Dav1dSequenceHeader &entete)
{
    heif_color_profile_nclx *nclx = h.heif_nclx_color_profile_alloc();
    if (!nclx)
        return;
    h.heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(entete.pri));
    h.heif_nclx_color_profile_set_transfer_characteristics(nclx, uint16_t(entete.trc));
    h.heif_nclx_color_profile_set_matrix_coefficients(nclx, uint16_t(entete.mtrx));
    nclx->full_range_flag = entete.color_range != 0;
    h.heif_image_set_nclx_color_profile(image, nclx);
    h.heif_nclx_color_profile_free(nclx);
}

// L'image de dav1d recopiée dans une image de libheif, plan par plan.
heif_error Copie(const Dav1dPicture &source, heif_image **sortie)
{
    const TLibHeif &h = *LibHeif();
    const Dav1dPictureParameters &p = source.p;
    const bool gris = p.layout == DAV1D_PIXEL_LAYOUT_I400;
    const heif_chroma chroma = gris                                  ? heif_chroma_monochrome
                               : p.layout == DAV1D_PIXEL_LAYOUT_I420 ? heif_chroma_420
                               : p.layout == DAV1D_PIXEL_LAYOUT_I422 ? heif_chroma_422
                                                                     : heif_chroma_444;
    heif_image *image = nullptr;
    heif_error e = h.heif_image_create(
        p.w, p.h, gris ? heif_colorspace_monochrome : heif_colorspace_YCbCr, chroma, &image);
    if (e.code != heif_error_Ok)
        return e;
    const heif_channel canaux[] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    const int rx = chroma == heif_chroma_420 || chroma == heif_chroma_422;
    const int ry = chroma == heif_chroma_420;
    for (int c = 0; c < (gris ? 1 : 3); ++c) {
        // Subsampled chroma rounds up, so an odd edge keeps its sample: a width of 5 in 4:2:0
        // gives (5 + 1) >> 1 = 3 columns.
        const int largeur = c ? (p.w + rx) >> rx : p.w;
        const int hauteur = c ? (p.h + ry) >> ry : p.h;
        int pas = 0;
        e = h.heif_image_add_plane(image, canaux[c], largeur, hauteur, p.bpc);
        uint8_t *vers =
            e.code == heif_error_Ok ? h.heif_image_get_plane(image, canaux[c], &pas) : nullptr;
        const auto *depuis = static_cast<const uint8_t *>(source.data[c]);
        // A plane that could not be added leaves vers null, so this one test covers both sides;
        // the partly filled image is released before leaving.
        if (!depuis || !vers) {
            h.heif_image_release(image);
            return ErreurDeGreffon("plan AV1");
        }
        // Above 8 bits, each sample takes two bytes.
        const size_t ligne = size_t(largeur) * (p.bpc > 8 ? 2 : 1);
        const ptrdiff_t pasSource = source.stride[c ? 1 : 0];
        // Row by row, as the two strides may differ; both chroma planes of dav1d share stride[1].
        for (int y = 0; y < hauteur; ++y)
            memcpy(vers + size_t(y) * size_t(pas), depuis + y * pasSource, ligne);
    }
    if (source.seq_hdr)
        PoseProfil(h, image, *source.seq_hdr);
    *sortie = image;
    return ReussiteDeGreffon;
}

// Describes the planes without copying them: the pointers belong to the picture and are valid only
// while it is referenced.
TPlans Plans(const Dav1dPicture &image)
{
    const Dav1dPictureParameters &p = image.p;
    TPlans plans;
    plans.Largeur = p.w, plans.Hauteur = p.h, plans.Bits = p.bpc;
    plans.Gris = p.layout == DAV1D_PIXEL_LAYOUT_I400;
    plans.DecalageX = p.layout == DAV1D_PIXEL_LAYOUT_I420 || p.layout == DAV1D_PIXEL_LAYOUT_I422;
    plans.DecalageY = p.layout == DAV1D_PIXEL_LAYOUT_I420;
    for (int c = 0; c < 3; ++c) {
        plans.Plan[c] = static_cast<const uint8_t *>(image.data[c]);
        plans.Pas[c] = image.stride[c ? 1 : 0];
    }
    return plans;
}

TCicp Cicp(const Dav1dPicture &image)
{
    if (!image.seq_hdr)
        return {};
    const Dav1dSequenceHeader &e = *image.seq_hdr;
    return {int(e.pri), int(e.trc), int(e.mtrx), e.color_range != 0};
}

heif_error Decode(void *decodeur, heif_image **sortie)
{
    auto &d = *static_cast<TDecodeurAv1 *>(decodeur);
    const TDav1d &l = *Dav1d();
    *sortie = nullptr;
    if (const TEcheance *echeance = EcheanceDuFil(); echeance && echeance->Depassee())
        return ErreurDeGreffon("échéance passée");
    Dav1dData donnees{};
    // The release callback does nothing because Flux keeps ownership; it must not change or move
    // while dav1d holds these bytes.
    if (d.Flux.empty() ||
        l.dav1d_data_wrap(
            &donnees, d.Flux.data(), d.Flux.size(), [](const uint8_t *, void *) {}, nullptr) < 0)
        return ErreurDeGreffon("flux AV1 vide");
    Dav1dPicture image{};
    int resultat = 0;
    // Ni l'échéance, ni mille tours sans image (dav1d qui ne prendrait ni ne rendrait rien).
    for (int tour = 0;; ++tour) {
        const TEcheance *echeance = EcheanceDuFil();
        if (tour >= 1000 || (echeance && echeance->Depassee())) {
            resultat = -1;
            break;
        }
        // EAGAIN here is not a failure: dav1d wants a picture taken out before it accepts more
        // data, so the loop goes on to ask for one.
        resultat = l.dav1d_send_data(d.Contexte, &donnees);
        if (resultat < 0 && resultat != DAV1D_ERR(EAGAIN))
            break;
        resultat = l.dav1d_get_picture(d.Contexte, &image);
        // Leaves with a picture, on a real error, or when dav1d wants more data and none is left;
        // that last case keeps its negative result and is reported as a failure.
        if (resultat >= 0 || resultat != DAV1D_ERR(EAGAIN) || donnees.sz == 0)
            break;
    }
    // Drops whatever dav1d did not consume, whichever way the loop ended.
    l.dav1d_data_unref(&donnees);
    if (resultat < 0)
        return ErreurDeGreffon("flux AV1 abîmé");
    const TPlans plans = Plans(image);
    const heif_error e =
        TPrise::Prend(plans, Cicp(image)) ? Coquille(plans, sortie) : Copie(image, sortie);
    // Only now may the picture go: Prend, Coquille and Copie work from its planes.
    l.dav1d_picture_unref(&image);
    return e;
}

// The strictness setting is accepted and ignored.
void Strict(void *, int) {}

const heif_decoder_plugin Greffon{
    3, Nom, nullptr, nullptr, Priorite, Nouveau, Libere, Pousse, Decode, Strict, "pivorelle-dav1d",
};

} // namespace

// Null without dav1d, which lets Nouveau and Decode dereference Dav1d() unchecked.
const heif_decoder_plugin *GreffonAv1()
{
    return Dav1d() ? &Greffon : nullptr;
}

} // namespace Photos
