#pragma once

namespace Photos {

// Les bibliothèques de décodage se taisent : ni leurs avertissements ni leurs erreurs ne vont
// sur la sortie d'erreur (un refus y est dit une fois, avec sa raison). Une fois pour tout le
// programme, de tout fil, avant la première photo (libpng, libtiff et libjpeg ont leurs
// gestionnaires dans leurs lecteurs).
void TaitLesBibliotheques();

} // namespace Photos
