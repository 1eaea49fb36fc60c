/*
 * Turns a daily time range written as text into two minute counts and tells whether a given time
 * falls within it.
 */
#include "horaire.h"

#include <QRegularExpression>

std::optional<THoraire> THoraire::Lit(const QString &texte)
{
    static const QRegularExpression forme(
        QStringLiteral("^([01]?[0-9]|2[0-3]):([0-5][0-9])-([01]?[0-9]|2[0-3]):([0-5][0-9])$"));
    const QRegularExpressionMatch m = forme.match(texte);
    if (!m.hasMatch())
        return std::nullopt;
    const THoraire plage{m.captured(1).toInt() * 60 + m.captured(2).toInt(),
                         m.captured(3).toInt() * 60 + m.captured(4).toInt()};
    if (plage.Debut == plage.Fin)
        return std::nullopt;
    return plage;
}

bool THoraire::Ouvert(const QTime &heure) const
{
    // Seconds are dropped. With 22:00-07:00 (1320 and 420), 23:30 is 1410 and passes the first
    // test; 06:59 is 419 and passes the second.
    const int minute = heure.hour() * 60 + heure.minute();
    // Une plage qui passe minuit est ouverte depuis son début, ou jusqu'à sa fin.
    return Debut < Fin ? minute >= Debut && minute < Fin : minute >= Debut || minute < Fin;
}
