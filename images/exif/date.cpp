#include "date.h"

#include "images/exif/ifd.h"

#include <QDateTime>
#include <cstring>
#include <initializer_list>

namespace Exif {
namespace {

constexpr quint16 IfdExif = 0x8769;
constexpr quint16 DateTimeOriginal = 0x9003, OffsetTimeOriginal = 0x9011;
// « AAAA:MM:JJ HH:MM:SS » et « +HH:MM », avec leur octet nul : bien moins.
constexpr quint64 TexteMax = 64;

bool Chiffres(const QByteArray &t, std::initializer_list<int> places, int &v)
{
    v = 0;
    for (int i : places) {
        if (i >= t.size() || t[i] < '0' || t[i] > '9')
            return false;
        v = v * 10 + (t[i] - '0');
    }
    return true;
}

// « AAAA:MM:JJ HH:MM:SS », et « +HH:MM » pour le décalage sur le temps universel.
std::optional<qint64> Convertit(const QByteArray &date, const QByteArray &decalage)
{
    int a, mo, j, h, mi, s;
    if (date.size() < 19 || !Chiffres(date, {0, 1, 2, 3}, a) || !Chiffres(date, {5, 6}, mo) ||
        !Chiffres(date, {8, 9}, j) || !Chiffres(date, {11, 12}, h) ||
        !Chiffres(date, {14, 15}, mi) || !Chiffres(date, {17, 18}, s))
        return {};
    const QDate jour(a, mo, j);
    const QTime heure(h, mi, s);
    if (!jour.isValid() || !heure.isValid())
        return {};
    int dh, dm;
    if (decalage.size() >= 6 && (decalage[0] == '+' || decalage[0] == '-') &&
        Chiffres(decalage, {1, 2}, dh) && Chiffres(decalage, {4, 5}, dm) && dh <= 14 && dm < 60) {
        const int secondes = (dh * 60 + dm) * 60 * (decalage[0] == '-' ? -1 : 1);
        return QDateTime(jour, heure, Qt::UTC).toSecsSinceEpoch() - secondes;
    }
    return QDateTime(jour, heure, Qt::LocalTime).toSecsSinceEpoch();
}

} // namespace

void TDates::Exif(const TZone &bloc)
{
    if (instant)
        return;
    char tete[6];
    const bool prefixe = bloc.Lit(0, tete, 6) && std::memcmp(tete, "Exif\0\0", 6) == 0;
    const TTiff tiff(prefixe ? bloc.Suite(6) : bloc);
    const std::optional<TRepertoire> exif = TRepertoire(tiff, tiff.Premier()).Sous(IfdExif);
    if (!exif)
        return;
    const QByteArray date = exif->Texte(DateTimeOriginal, TexteMax);
    if (!date.isEmpty())
        instant = Convertit(date, exif->Texte(OffsetTimeOriginal, TexteMax));
}

} // namespace Exif
