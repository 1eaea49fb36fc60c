#pragma once

#include "images/commun/echeance.h"
#include "images/commun/fils.h"

#include <QtGlobal>
#include <cstddef>
#include <libheif/heif_plugin.h>

// Les décodeurs HEVC et AV1 des HEIF, inscrits auprès de libheif avant les siens. HEVC : le
// même libde265, mais avec ses fils de travail (le parallélisme en front d'onde des fichiers
// d'appareils photo), que le greffon de libheif 1.15 n'emploie pas, et l'échéance regardée
// entre deux unités du flux. AV1 : le même dav1d, sans décodage de plusieurs images à la
// fois, qui tenait les coefficients de toute l'image (768 Mio de plus pour 8192² en 4:4:4 de
// 12 bits), inutiles pour une seule.
namespace Photos {

// Le greffon ; nul si sa bibliothèque manque (libheif garde alors le sien, s'il l'a).
const heif_decoder_plugin *GreffonHevc();
const heif_decoder_plugin *GreffonAv1();

// Les fils de codec de chaque tuile d'une grille, décodée sur un fil de libheif : pour une
// lecture, ce que les tuiles laissent des processeurs permis (aucun dès qu'elles les occupent
// tous ; tous pour une grille d'une seule tuile, comme en écrit ImageMagick).
void PoseFilsParTuile(qint64 tuiles);

struct TPlans;

// Ce que les greffons partagent. La coquille : ce qu'un greffon rend à libheif quand la
// lecture a pris ses plans (TPrise), une image minuscule de la même sorte, qu'elle ne
// regarde pas.
heif_error Coquille(const TPlans &plans, heif_image **sortie);
constexpr heif_error ReussiteDeGreffon{heif_error_Ok, heif_suberror_Unspecified, "ok"};
heif_error ErreurDeGreffon(const char *message);
// Les fils d'un décodeur créé sur ce fil : ceux de la lecture, ou ceux d'une tuile.
int FilsDUnDecodeur();
const TEcheance *EcheanceDuFil();

// Ce que les décodages du fil courant regardent : l'échéance de la lecture en cours, posée
// le temps d'un décodage. Une image d'un seul tenant se décode sur ce fil, par les fils de
// libde265 ; les tuiles d'une grille, sur ceux de libheif, chacune d'un seul fil, et
// l'échéance s'y regarde à la lecture de chaque tuile.
class TPourLeFil
{
public:
    explicit TPourLeFil(const TEcheance &echeance);
    // Sans échéance : une tuile décodée sur le fil de la lecture l'est comme sur les autres.
    explicit TPourLeFil(std::nullptr_t);
    ~TPourLeFil();
    TPourLeFil(const TPourLeFil &) = delete;
    TPourLeFil &operator=(const TPourLeFil &) = delete;

private:
    const TEcheance *precedente;
};

} // namespace Photos
