/*
 * Turns the dates written in EXIF tags and XMP packets into an instant and a written hour, and
 * keeps the best candidate. Exif ranks its two dates 0 and 1 and may pick up an XMP zone on the
 * way; Xmp only stores its zone. Meilleure must come last: it parses the stored packet when no
 * EXIF date was accepted, ranks its dates 2 and 3, then returns the winner. The lowest rank held
 * in rang wins, whatever the order of the calls.
 */
#include "date.h"

#include "images/exif/ifd.h"
#include "images/exif/xmp.h"

#include <cstring>
#include <initializer_list>

namespace Exif {
namespace {

constexpr quint16 IfdExif = 0x8769, PaquetXmp = 700;
constexpr quint16 DateTimeOriginal = 0x9003, DateTimeDigitized = 0x9004;
constexpr quint16 OffsetTimeOriginal = 0x9011, OffsetTimeDigitized = 0x9012;
// « AAAA:MM:JJ HH:MM:SS » et « +HH:MM », avec leur octet nul : bien moins.
constexpr quint64 TexteMax = 64;

// Builds one decimal number from the listed places: {5, 6} in « 2024:03:15 » gives 3. A text too
// short fails here, so callers need no bound check for digits.
bool Chiffres(QByteArrayView t, std::initializer_list<int> places, int &v)
{
    v = 0;
    for (int i : places) {
        if (i >= t.size() || t[i] < '0' || t[i] > '9')
            return false;
        v = v * 10 + (t[i] - '0');
    }
    return true;
}

// « +HH:MM » ou « -HH:MM » (« Z » aussi dans un XMP) en secondes ; rien sans décalage lisible.
std::optional<int> Decalage(QByteArrayView texte)
{
    if (texte == "Z")
        return 0;
    int h, m;
    if (texte.size() < 6 || (texte[0] != '+' && texte[0] != '-') || !Chiffres(texte, {1, 2}, h) ||
        texte[3] != ':' || !Chiffres(texte, {4, 5}, m) || h > 14 || m >= 60)
        return {};
    // The sign covers hours and minutes together: « -03:30 » gives (3 * 60 + 30) * 60 * -1 =
    // -12600.
    return (h * 60 + m) * 60 * (texte[0] == '-' ? -1 : 1);
}

std::optional<TDatePrise> DateEcrite(QDate jour, QTime heure, std::optional<int> decalage)
{
    // Digits alone prove little: a month 13 or a date all in zeros is dropped here.
    if (!jour.isValid() || !heure.isValid())
        return {};
    TDatePrise date;
    date.Ecrite = QDateTime(jour, heure, Qt::UTC);
    // Local time is ahead of UTC by the offset, hence the subtraction: 12:00 at +02:00 is 12:00
    // read as UTC less 7200 s, so 10:00 UTC.
    date.Instant = decalage ? date.Ecrite.toSecsSinceEpoch() - *decalage
                            : QDateTime(jour, heure, Qt::LocalTime).toSecsSinceEpoch();
    return date;
}

// « AAAA:MM:JJ HH:MM:SS », et « +HH:MM » pour le décalage sur le temps universel.
std::optional<TDatePrise> DateExif(const QByteArray &date, const QByteArray &decalage)
{
    int a, mo, j, h, mi, s;
    if (date.size() < 19 || !Chiffres(date, {0, 1, 2, 3}, a) || !Chiffres(date, {5, 6}, mo) ||
        !Chiffres(date, {8, 9}, j) || !Chiffres(date, {11, 12}, h) ||
        !Chiffres(date, {14, 15}, mi) || !Chiffres(date, {17, 18}, s))
        return {};
    // An unreadable offset doesn't lose the date: it falls back to local time, whereas DateIso
    // refuses the whole text.
    return DateEcrite(QDate(a, mo, j), QTime(h, mi, s), Decalage(decalage));
}

// AAAA-MM-JJTHH:MM[:SS[.s…]][décalage], la forme d'une date d'XMP : sans heure (le jour seul),
// ce n'est pas l'heure de la prise.
std::optional<TDatePrise> DateIso(QByteArrayView texte)
{
    int a, mo, j, h, mi, s = 0;
    if (texte.size() < 16 || !Chiffres(texte, {0, 1, 2, 3}, a) || texte[4] != '-' ||
        !Chiffres(texte, {5, 6}, mo) || texte[7] != '-' || !Chiffres(texte, {8, 9}, j) ||
        texte[10] != 'T' || !Chiffres(texte, {11, 12}, h) || texte[13] != ':' ||
        !Chiffres(texte, {14, 15}, mi))
        return {};
    qsizetype fin = 16;
    if (fin < texte.size() && texte[fin] == ':') {
        if (!Chiffres(texte, {17, 18}, s))
            return {};
        fin = 19;
        if (fin < texte.size() && texte[fin] == '.')
            for (++fin; fin < texte.size() && texte[fin] >= '0' && texte[fin] <= '9';)
                ++fin;
    }
    // fin is just past what was read: in « 2024-03-15T14:05:09.25+02:00 » it goes from 16 to 19,
    // then 22, leaving « +02:00 ».
    const QByteArrayView reste = texte.sliced(fin);
    const std::optional<int> decalage = Decalage(reste);
    if (!reste.isEmpty() && !decalage)
        return {};
    return DateEcrite(QDate(a, mo, j), QTime(h, mi, s), decalage);
}

} // namespace

void TDates::Propose(int rangPropose, std::optional<TDatePrise> proposee)
{
    // Strictly lower, so the first date found at a given rank stays.
    if (proposee && rangPropose < rang) {
        rang = rangPropose;
        date = *proposee;
    }
}

void TDates::Exif(const TZone &bloc)
{
    if (Complete())
        return;
    char tete[6];
    const bool prefixe = bloc.Lit(0, tete, 6) && std::memcmp(tete, "Exif\0\0", 6) == 0;
    // Positions in a TIFF count from its header, so the zone must start after the six prefix
    // bytes.
    const TTiff tiff(prefixe ? bloc.Suite(6) : bloc);
    const TRepertoire premier(tiff, tiff.Premier());
    if (!xmp)
        if (const std::optional<TEtiquette> e = premier.Cherche(PaquetXmp))
            if (!e->EnLigne && (e->Type == 1 || e->Type == 7))
                xmp = tiff.Zone().Part(e->Position, e->Octets);
    const std::optional<TRepertoire> exif = premier.Sous(IfdExif);
    if (!exif)
        return;
    Propose(0, DateExif(exif->Texte(DateTimeOriginal, TexteMax),
                        exif->Texte(OffsetTimeOriginal, TexteMax)));
    Propose(1, DateExif(exif->Texte(DateTimeDigitized, TexteMax),
                        exif->Texte(OffsetTimeDigitized, TexteMax)));
}

void TDates::Xmp(const TZone &paquet)
{
    // The first packet wins, including one found by Exif.
    if (!xmp)
        xmp = paquet;
}

std::optional<TDatePrise> TDates::Meilleure()
{
    // Le XMP ne vient qu'après les dates d'EXIF : il n'est lu que sans elles.
    if (rang > 1 && xmp && xmp->Taille() <= XmpMax) {
        // The values come back in the order asked: dates[0] is DateCreated, dates[1] CreateDate.
        const QList<QString> dates = ValeursXmp(
            xmp->Octets(0, xmp->Taille()), {{"http://ns.adobe.com/photoshop/1.0/", "DateCreated"},
                                            {"http://ns.adobe.com/xap/1.0/", "CreateDate"}});
        Propose(2, DateIso(dates[0].toLatin1()));
        Propose(3, DateIso(dates[1].toLatin1()));
    }
    // Lets go of the zone, whose origin need not last beyond this call.
    xmp.reset();
    if (rang == Aucun)
        return std::nullopt;
    return date;
}

} // namespace Exif
