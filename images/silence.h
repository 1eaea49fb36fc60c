#pragma once

namespace Photos {

struct TFormat;

// Les bibliothèques de décodage se taisent : ni leurs avertissements ni leurs erreurs ne vont
// sur la sortie d'erreur (un refus y est dit une fois, avec sa raison). Une fois pour tout le
// programme, de tout fil, avant de lire un fichier de ce format (libtiff n'est chargé que pour
// un TIFF).
void TaitLesBibliotheques(const TFormat &format);

} // namespace Photos
