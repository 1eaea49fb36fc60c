#include "greffons.h"

#include "heif-liens.h"
#include "plans.h"

#include <atomic>
#include <cstring>

namespace Photos {
namespace {

thread_local const TEcheance *Echeance = nullptr;
// Un réglage de la lecture en cours, pour les fils de libheif : deux lectures à la fois ne
// font que se le disputer, sans autre effet que le nombre de fils.
std::atomic<int> FilsParTuile{0};

} // namespace

heif_error Coquille(const TPlans &p, heif_image **sortie)
{
    const TLibHeif &h = *LibHeif();
    const heif_chroma chroma = p.Gris        ? heif_chroma_monochrome
                               : p.DecalageY ? heif_chroma_420
                               : p.DecalageX ? heif_chroma_422
                                             : heif_chroma_444;
    // Deux pixels de côté : libheif 1.15 passe en RVB ce que rend un greffon avant même de
    // regarder ce qu'on lui demande (rien), et le ferait de toute l'image.
    constexpr int Cote = 2;
    heif_image *image = nullptr;
    heif_error e = h.heif_image_create(
        Cote, Cote, p.Gris ? heif_colorspace_monochrome : heif_colorspace_YCbCr, chroma, &image);
    if (e.code != heif_error_Ok)
        return e;
    const heif_channel canaux[] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    for (int c = 0; c < (p.Gris ? 1 : 3) && e.code == heif_error_Ok; ++c) {
        e = h.heif_image_add_plane(image, canaux[c], c ? Cote >> p.DecalageX : Cote,
                                   c ? Cote >> p.DecalageY : Cote, p.Bits);
        int pas = 0;
        if (uint8_t *plan =
                e.code == heif_error_Ok ? h.heif_image_get_plane(image, canaux[c], &pas) : nullptr)
            memset(plan, 0, size_t(pas) * Cote);
    }
    if (e.code != heif_error_Ok) {
        h.heif_image_release(image);
        return e;
    }
    *sortie = image;
    return ReussiteDeGreffon;
}

heif_error ErreurDeGreffon(const char *message)
{
    return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, message};
}

const TEcheance *EcheanceDuFil()
{
    return Echeance;
}

void PoseFilsParTuile(qint64 tuiles)
{
    const int fils = FilsDeDecodage();
    FilsParTuile = tuiles >= 1 && tuiles < fils ? int(fils / tuiles) : 0;
}

int FilsDUnDecodeur()
{
    return Echeance ? FilsDeDecodage() : FilsParTuile.load();
}

TPourLeFil::TPourLeFil(const TEcheance &echeance) : precedente(Echeance)
{
    Echeance = &echeance;
}

TPourLeFil::TPourLeFil(std::nullptr_t) : precedente(Echeance)
{
    Echeance = nullptr;
}

TPourLeFil::~TPourLeFil()
{
    Echeance = precedente;
}

} // namespace Photos
