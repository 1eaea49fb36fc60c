#pragma once

#include <QByteArray>
#include <array>
#include <memory>

namespace Photos {

// Ce qu'on garde des segments APP1 et APP2 d'un JPEG pendant son décodage : le premier
// segment EXIF (pour l'orientation) et les morceaux du profil ICC, 255 au plus. Rien n'y lève
// d'exception : libjpeg l'appelle de son propre code.
class TSegmentsJpeg
{
public:
    // Ce qu'il faut lire d'un segment pour savoir s'il sert : « ICC_PROFILE\0 », rang, nombre.
    static constexpr long EnteteMax = 14;

    TSegmentsJpeg();

    // Un segment entier tient là (65 533 octets au plus).
    char *Tampon() { return tampon.get(); }
    // Vrai si le segment APPn dont voici le début est à garder.
    bool Veut(int n, const char *entete, long longueur);
    // Garde le segment qui est dans le tampon ; faux faute de mémoire.
    bool Garde(int n, long longueur) noexcept;

    // L'orientation EXIF, de 1 à 8 ; 1 sans EXIF ou pour une valeur hors de ces bornes.
    int Orientation() const;
    // Les octets du profil, si tous ses morceaux sont là et qu'il ne passe pas
    // Photos::ProfilMax ; vide sinon.
    QByteArray Profil() const;

private:
    std::unique_ptr<char[]> tampon;
    QByteArray exif;
    std::array<QByteArray, 256> icc; // par rang, de 1 à 255
    int morceaux = 0;                // le nombre annoncé par le premier
    int rangVoulu = 0;
};

} // namespace Photos
