#pragma once

#include <QString>
#include <QTime>
#include <optional>

// --hours HH:MM-HH:MM : la plage du jour où le diaporama se montre, qui peut passer minuit
// (22:00-07:00). Hors d'elle, il se met en pause sur l'écran noir, l'écran rendu au bureau.
struct THoraire
{
    int Debut = 0; // en minutes depuis minuit
    int Fin = 0;   // la première minute hors de la plage

    // « 08:00-22:30 » : les heures de 0 à 23, les minutes en deux chiffres ; rien si le texte
    // n'en est pas une, ou si ses deux bornes sont égales (la plage serait vide, ou le jour).
    static std::optional<THoraire> Lit(const QString &texte);
    bool Ouvert(const QTime &heure) const;
};
