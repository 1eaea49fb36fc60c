#pragma once

#include "images/echeance.h"

struct heif_decoder_plugin;

// Le décodeur HEVC des HEIF, inscrit auprès de libheif avant le sien : le même libde265,
// mais avec ses fils de travail (le parallélisme en front d'onde des fichiers d'appareils
// photo), que le greffon de libheif 1.15 n'emploie pas, et l'échéance regardée entre deux
// unités du flux.
namespace Photos {

// Le greffon ; nul si libde265 manque (libheif garde alors le sien, s'il l'a).
const heif_decoder_plugin *GreffonHevc();

// Ce que les décodages du fil courant regardent : l'échéance de la lecture en cours, posée
// le temps d'un décodage (libheif décode les tuiles d'une grille sur ce même fil).
class TPourLeFil
{
public:
    explicit TPourLeFil(const TEcheance &echeance);
    ~TPourLeFil();
    TPourLeFil(const TPourLeFil &) = delete;
    TPourLeFil &operator=(const TPourLeFil &) = delete;

private:
    const TEcheance *precedente;
};

} // namespace Photos
