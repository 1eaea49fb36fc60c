#include "greffons.h"

#include "heif-liens.h"
#include "plans.h"

#include <QtGlobal>
#include <malloc.h>
#include <memory>

namespace Photos {
namespace {

struct TDecodeurHevc
{
    de265_decoder_context *Contexte = nullptr;
    bool Abime = false; // une unité annoncée plus longue que ce qui reste
};

int Priorite(heif_compression_format format)
{
    return format == heif_compression_HEVC && LibDe265() ? 200 : 0;
}

const char *Nom()
{
    return "libde265, fils de Pivorelle";
}

heif_error Nouveau(void **decodeur)
{
    const TLibDe265 &d = *LibDe265();
    auto nouveau = std::make_unique<TDecodeurHevc>();
    nouveau->Contexte = d.de265_new_decoder();
    if (!nouveau->Contexte)
        return ErreurDeGreffon("libde265");
    if (const int fils = FilsDUnDecodeur(); fils > 1)
        d.de265_start_worker_threads(nouveau->Contexte, fils);
    *decodeur = nouveau.release();
    return ReussiteDeGreffon;
}

void Libere(void *decodeur)
{
    std::unique_ptr<TDecodeurHevc> d(static_cast<TDecodeurHevc *>(decodeur));
    if (d->Contexte)
        LibDe265()->de265_free_decoder(d->Contexte);
    // Ce que le codec a rendu retourne au système avant que libheif convertisse : ses fils
    // ont leurs propres réserves de malloc, qui le garderaient sinon. Pas à chaque tuile.
    d.reset();
    if (EcheanceDuFil())
        malloc_trim(0);
}

// libheif donne les unités du flux précédées chacune de sa longueur sur quatre octets.
heif_error Pousse(void *decodeur, const void *donnees, size_t taille)
{
    auto &d = *static_cast<TDecodeurHevc *>(decodeur);
    const auto *p = static_cast<const uint8_t *>(donnees);
    const uint8_t *const fin = p + taille;
    while (fin - p >= 4) {
        const size_t n = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
        p += 4;
        if (n > size_t(fin - p) || n > size_t(INT_MAX)) {
            d.Abime = true;
            return ErreurDeGreffon("unité HEVC tronquée");
        }
        const TLibDe265 &l = *LibDe265();
        if (!l.de265_isOK(l.de265_push_NAL(d.Contexte, p, int(n), 0, nullptr)))
            return ErreurDeGreffon("libde265");
        p += n;
    }
    return ReussiteDeGreffon;
}

heif_chroma Chroma(de265_chroma c)
{
    switch (c) {
    case de265_chroma_mono:
        return heif_chroma_monochrome;
    case de265_chroma_420:
        return heif_chroma_420;
    case de265_chroma_422:
        return heif_chroma_422;
    case de265_chroma_444:
        return heif_chroma_444;
    }
    return heif_chroma_undefined;
}

// L'image de libde265 recopiée dans une image de libheif, plan par plan.
heif_error Copie(const de265_image *source, heif_image **sortie)
{
    const TLibHeif &h = *LibHeif();
    const TLibDe265 &d = *LibDe265();
    const de265_chroma chroma = d.de265_get_chroma_format(source);
    heif_image *image = nullptr;
    heif_error e =
        h.heif_image_create(d.de265_get_image_width(source, 0), d.de265_get_image_height(source, 0),
                            heif_colorspace_YCbCr, Chroma(chroma), &image);
    if (e.code != heif_error_Ok)
        return e;
    const heif_channel canaux[] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    for (int c = 0; c < (chroma == de265_chroma_mono ? 1 : 3); ++c) {
        const int largeur = d.de265_get_image_width(source, c);
        const int hauteur = d.de265_get_image_height(source, c);
        const int bits = d.de265_get_bits_per_pixel(source, c);
        int pasSource = 0, pas = 0;
        const uint8_t *depuis = d.de265_get_image_plane(source, c, &pasSource);
        e = h.heif_image_add_plane(image, canaux[c], largeur, hauteur, bits);
        uint8_t *vers =
            e.code == heif_error_Ok ? h.heif_image_get_plane(image, canaux[c], &pas) : nullptr;
        if (!depuis || !vers) {
            h.heif_image_release(image);
            return ErreurDeGreffon("plan HEVC");
        }
        const size_t ligne = size_t(largeur) * size_t((bits + 7) / 8);
        for (int y = 0; y < hauteur; ++y)
            memcpy(vers + size_t(y) * size_t(pas), depuis + size_t(y) * size_t(pasSource), ligne);
    }
    *sortie = image;
    return ReussiteDeGreffon;
}

// libde265 ne dit rien des couleurs du flux : le profil du conteneur, ou ce que libheif
// suppose sans lui. Une chrominance d'une autre profondeur que la luminance ne se prend pas.
TPlans Plans(const de265_image *image)
{
    const TLibDe265 &d = *LibDe265();
    const de265_chroma chroma = d.de265_get_chroma_format(image);
    TPlans plans;
    plans.Largeur = d.de265_get_image_width(image, 0);
    plans.Hauteur = d.de265_get_image_height(image, 0);
    plans.Bits = d.de265_get_bits_per_pixel(image, 0);
    plans.Gris = chroma == de265_chroma_mono;
    plans.DecalageX = chroma == de265_chroma_420 || chroma == de265_chroma_422;
    plans.DecalageY = chroma == de265_chroma_420;
    for (int c = 0; c < (plans.Gris ? 1 : 3); ++c) {
        int pas = 0;
        plans.Plan[c] = d.de265_get_image_plane(image, c, &pas);
        plans.Pas[c] = pas;
        if (c && d.de265_get_bits_per_pixel(image, c) != plans.Bits)
            plans.Largeur = 0;
    }
    return plans;
}

// libde265 cache les fautes du flux : des données qui finissent avant la tranche, il rend
// l'image, le reste inventé, et ne le dit que par ces avertissements.
bool Cache(de265_decoder_context *contexte)
{
    const TLibDe265 &l = *LibDe265();
    bool cache = false;
    for (de265_error a; (a = l.de265_get_warning(contexte)) != DE265_OK;)
        cache = cache || a == DE265_WARNING_PREMATURE_END_OF_SLICE_SEGMENT ||
                a == DE265_WARNING_CTB_OUTSIDE_IMAGE_AREA || a == DE265_WARNING_EOSS_BIT_NOT_SET;
    return cache;
}

// Une unité à la fois : l'échéance se regarde entre deux.
heif_error Decode(void *decodeur, heif_image **sortie)
{
    auto &d = *static_cast<TDecodeurHevc *>(decodeur);
    const TLibDe265 &l = *LibDe265();
    *sortie = nullptr;
    if (d.Abime || !l.de265_isOK(l.de265_flush_data(d.Contexte)))
        return ErreurDeGreffon("flux HEVC abîmé");
    int encore = 1;
    while (encore) {
        if (const TEcheance *echeance = EcheanceDuFil(); echeance && echeance->Depassee()) {
            if (*sortie)
                LibHeif()->heif_image_release(*sortie);
            *sortie = nullptr;
            return ErreurDeGreffon("échéance passée");
        }
        encore = 0;
        if (l.de265_decode(d.Contexte, &encore) != DE265_OK)
            break;
        if (const de265_image *image = l.de265_get_next_picture(d.Contexte)) {
            if (*sortie)
                LibHeif()->heif_image_release(*sortie);
            *sortie = nullptr;
            const TPlans plans = Plans(image);
            const heif_error e =
                TPrise::Prend(plans, TCicp()) ? Coquille(plans, sortie) : Copie(image, sortie);
            l.de265_release_next_picture(d.Contexte);
            if (e.code != heif_error_Ok)
                return e;
        }
    }
    if (*sortie && Cache(d.Contexte)) {
        TPrise::Oublie();
        LibHeif()->heif_image_release(*sortie);
        *sortie = nullptr;
        return ErreurDeGreffon("flux HEVC incomplet");
    }
    return *sortie ? ReussiteDeGreffon : ErreurDeGreffon("aucune image HEVC");
}

void Strict(void *, int) {}

const heif_decoder_plugin Greffon{
    3,
    Nom,
    nullptr,
    nullptr,
    Priorite,
    Nouveau,
    Libere,
    Pousse,
    Decode,
    Strict,
    "pivorelle-libde265",
};

} // namespace

const heif_decoder_plugin *GreffonHevc()
{
    return LibDe265() ? &Greffon : nullptr;
}

} // namespace Photos
