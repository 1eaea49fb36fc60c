#include "greffons.h"

#include <atomic>

namespace Photos {
namespace {

thread_local const TEcheance *Echeance = nullptr;
// Un réglage de la lecture en cours, pour les fils de libheif : deux lectures à la fois ne
// font que se le disputer, sans autre effet que le nombre de fils.
std::atomic<int> FilsParTuile{0};

} // namespace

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

TPourLeFil::~TPourLeFil()
{
    Echeance = precedente;
}

} // namespace Photos
