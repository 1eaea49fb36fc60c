#include "greffons.h"

#include <atomic>
#include <sched.h>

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

int FilsDeDecodage()
{
    cpu_set_t permis;
    CPU_ZERO(&permis);
    const int n = sched_getaffinity(0, sizeof permis, &permis) == 0 ? CPU_COUNT(&permis) : 1;
    return n <= 1 ? 0 : qMin(n, 8);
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
