/*
 * Finds when a photo was taken, in seconds since 1970, from its EXIF data and without decoding the
 * image. DatePrise recognises the format from the first bytes and sends the file to the matching
 * walker, which locates the EXIF block and passes it on as a TZone; TIfd then reads the TIFF
 * directories and converts the date. TZone lets the same reader serve a file range or a block in
 * memory, and checks the bounds of each read. DatePrise owns the descriptor that the file ranges
 * borrow, so it closes it last.
 */
#include "dateprise.h"

#include <QDateTime>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Au-delà, une boîte de métadonnées HEIF n'est pas crue.
constexpr quint64 MetaMax = 1 << 20;
// Assez pour passer les segments ou morceaux d'avant les métadonnées, pas plus.
constexpr int MorceauxMax = 4096;

// Une étendue d'octets lue par morceaux bornés : un bloc en mémoire ou une part de fichier.
class TZone
{
public:
    virtual ~TZone() = default;
    virtual quint64 Taille() const = 0;
    bool Lit(quint64 pos, void *dst, quint64 n) const
    {
        // Compared by subtraction so that pos + n cannot wrap: in a zone of 100 bytes, reading 20
        // at 90 fails because 20 > 100 - 90. Copie can therefore assume a valid range.
        return pos <= Taille() && n <= Taille() - pos && Copie(pos, dst, n);
    }

private:
    virtual bool Copie(quint64 pos, void *dst, quint64 n) const = 0;
};

class TMemoire : public TZone
{
public:
    explicit TMemoire(QByteArrayView octets) : octets(octets) {}
    quint64 Taille() const override { return quint64(octets.size()); }

private:
    bool Copie(quint64 pos, void *dst, quint64 n) const override
    {
        // An empty view may have a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (n)
            std::memcpy(dst, octets.data() + pos, n);
        return true;
    }
    QByteArrayView octets;
};

class TPartFichier : public TZone
{
public:
    // The descriptor is borrowed: it must stay open as long as this range or any part cut from it
    // is read.
    TPartFichier(int fd, quint64 debut, quint64 taille) : fd(fd), debut(debut), taille(taille) {}
    quint64 Taille() const override { return taille; }
    // Une part de celle-ci ; vide si elle en déborde, même d'un octet.
    TPartFichier Part(quint64 pos, quint64 n) const
    {
        const bool dedans = pos <= taille && n <= taille - pos;
        return TPartFichier(fd, debut + (dedans ? pos : 0), dedans ? n : 0);
    }

private:
    bool Copie(quint64 pos, void *dst, quint64 n) const override
    {
        // pread leaves the file position alone, so ranges can share the descriptor. A short read
        // counts as a failure.
        return pread(fd, dst, n, off_t(debut + pos)) == ssize_t(n);
    }
    int fd;
    quint64 debut, taille;
};

// Most significant byte first: 12 34 gives 0x1234. Up to 8 bytes fit.
quint64 Gros(const uchar *p, int n)
{
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

// Least significant byte first: 12 34 gives 0x3412.
quint64 Petit(const uchar *p, int n)
{
    quint64 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// Les IFD d'un bloc TIFF : l'IFD 0, puis celui d'EXIF qu'il désigne.
class TIfd
{
public:
    // Holds a reference, so the zone must outlive the reader. Offsets in the block count from its
    // TIFF header, which must be the zone's first byte.
    explicit TIfd(const TZone &zone) : zone(zone) {}

    std::optional<qint64> Date()
    {
        uchar entete[8];
        if (!zone.Lit(0, entete, 8))
            return {};
        if (std::memcmp(entete, "II*\0", 4) == 0)
            motorola = false;
        else if (std::memcmp(entete, "MM\0*", 4) == 0)
            motorola = true;
        else
            return {};
        quint64 exif = 0;
        // The first directory is only used to find the EXIF one; without that pointer there is no
        // date.
        if (!Valeur(Nombre(entete + 4, 4), 0x8769, exif))
            return {};
        const QByteArray date = Texte(exif, 0x9003);
        // 0x9003 is the date taken and 0x9011 its offset from universal time. A missing offset
        // gives an empty text, which Convertit accepts.
        return date.isEmpty() ? std::nullopt : Convertit(date, Texte(exif, 0x9011));
    }

private:
    quint64 Nombre(const uchar *p, int n) const { return motorola ? Gros(p, n) : Petit(p, n); }

    // L'entrée de l'étiquette dans l'IFD : sa nature, son compte et où est sa valeur.
    bool Cherche(quint64 ifd, quint16 etiquette, quint16 &nature, quint64 &compte, quint64 &pos)
    {
        uchar n[2];
        if (!zone.Lit(ifd, n, 2))
            return false;
        const quint64 entrees = Nombre(n, 2);
        // The count has 16 bits, so the table stays under 800 KB; it is read in one go, and a
        // table that overruns the zone fails the whole search.
        QByteArray table(qsizetype(entrees * 12), Qt::Uninitialized);
        if (!zone.Lit(ifd + 2, table.data(), quint64(table.size())))
            return false;
        for (quint64 i = 0; i < entrees; ++i) {
            const auto *e = reinterpret_cast<const uchar *>(table.constData()) + i * 12;
            if (Nombre(e, 2) != etiquette)
                continue;
            nature = quint16(Nombre(e + 2, 2));
            compte = Nombre(e + 4, 4);
            // Bytes per value, indexed by TIFF type. The count has 32 bits, so the product fits in
            // 64. An unknown type gets the largest size and so counts as stored elsewhere.
            const quint64 tailles[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
            const quint64 taille = nature < 14 ? tailles[nature] * compte : ~0ULL;
            // A value of 4 bytes or less sits in the entry itself, 8 bytes in: for a directory at
            // 8 and entry 1, that is 8 + 2 + 12 + 8 = 30. A text of 20 bytes does not fit, so the
            // entry holds its offset instead.
            pos = taille <= 4 ? ifd + 2 + i * 12 + 8 : Nombre(e + 8, 4);
            return true;
        }
        return false;
    }

    bool Valeur(quint64 ifd, quint16 etiquette, quint64 &valeur)
    {
        quint16 nature = 0;
        quint64 compte = 0, pos = 0;
        uchar v[4];
        // Only a single 32-bit offset is accepted, of type 4 (LONG) or 13 (IFD).
        if (!Cherche(ifd, etiquette, nature, compte, pos) || compte != 1 ||
            (nature != 4 && nature != 13) || !zone.Lit(pos, v, 4))
            return false;
        valeur = Nombre(v, 4);
        return true;
    }

    QByteArray Texte(quint64 ifd, quint16 etiquette)
    {
        quint16 nature = 0;
        quint64 compte = 0, pos = 0;
        // Dates need 20 bytes with their final zero; the limit of 64 keeps a false count from
        // causing a large allocation.
        if (!Cherche(ifd, etiquette, nature, compte, pos) || nature != 2 || compte > 64)
            return {};
        QByteArray texte(qsizetype(compte), Qt::Uninitialized);
        if (!zone.Lit(pos, texte.data(), compte))
            return {};
        // Cut at the first zero byte; a text without one is kept whole.
        return texte.left(texte.indexOf('\0') < 0 ? texte.size() : texte.indexOf('\0'));
    }

    // Builds a number from the digits at the given places, and fails on a non-digit or a place
    // past the end. v is only meaningful when it returns true.
    static bool Chiffres(const QByteArray &t, std::initializer_list<int> places, int &v)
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
    static std::optional<qint64> Convertit(const QByteArray &date, const QByteArray &decalage)
    {
        int a, mo, j, h, mi, s;
        // Only the digits are checked; any character may stand between them.
        if (date.size() < 19 || !Chiffres(date, {0, 1, 2, 3}, a) || !Chiffres(date, {5, 6}, mo) ||
            !Chiffres(date, {8, 9}, j) || !Chiffres(date, {11, 12}, h) ||
            !Chiffres(date, {14, 15}, mi) || !Chiffres(date, {17, 18}, s))
            return {};
        const QDate jour(a, mo, j);
        const QTime heure(h, mi, s);
        // Rejects dates made of digits that mean nothing, such as the 0000:00:00 of a camera whose
        // clock was not set.
        if (!jour.isValid() || !heure.isValid())
            return {};
        int dh, dm;
        if (decalage.size() >= 6 && (decalage[0] == '+' || decalage[0] == '-') &&
            Chiffres(decalage, {1, 2}, dh) && Chiffres(decalage, {4, 5}, dm) && dh <= 14 &&
            dm < 60) {
            // Local time minus offset gives universal time: 12:00 at +02:00 removes 7200 seconds,
            // giving 10:00. At -05:30 the value is -19800, so subtracting it adds the time back.
            const int secondes = (dh * 60 + dm) * 60 * (decalage[0] == '-' ? -1 : 1);
            return QDateTime(jour, heure, Qt::UTC).toSecsSinceEpoch() - secondes;
        }
        // Without a usable offset the date is read in this machine's time zone, so the result
        // depends on its settings.
        return QDateTime(jour, heure, Qt::LocalTime).toSecsSinceEpoch();
    }

    const TZone &zone;
    bool motorola = false;
};

std::optional<qint64> DateDeZone(const TZone &zone)
{
    return TIfd(zone).Date();
}

// Un bloc EXIF commence parfois par « Exif\0\0 », comme dans un JPEG.
std::optional<qint64> DateDuMorceau(const TPartFichier &fichier, quint64 debut, quint64 taille)
{
    char tete[6];
    const TPartFichier part = fichier.Part(debut, taille);
    // The prefix must be removed, as TIFF offsets count from what follows it. taille - 6 cannot
    // wrap: the read of 6 bytes succeeded, so the part is at least that long.
    if (part.Lit(0, tete, 6) && std::memcmp(tete, "Exif\0\0", 6) == 0)
        return DateDeZone(part.Part(6, taille - 6));
    return DateDeZone(part);
}

std::optional<qint64> DateJpeg(const TPartFichier &fichier)
{
    // The first segment comes right after the two bytes of the start marker.
    quint64 pos = 2;
    for (int i = 0; i < MorceauxMax; ++i) {
        uchar s[10];
        if (!fichier.Lit(pos, s, 4) || s[0] != 0xFF)
            return {};
        const uchar marqueur = s[1];
        // End of image or start of the compressed data: the metadata segments come before these.
        if (marqueur == 0xD9 || marqueur == 0xDA)
            return {};
        // These have no length field. A repeated 0xFF is padding, so only one byte is skipped and
        // the next may begin the real marker.
        if (marqueur == 0xFF || marqueur == 0x01 || (marqueur >= 0xD0 && marqueur <= 0xD7)) {
            pos += marqueur == 0xFF ? 1 : 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, hence the minimum of 2.
        const quint64 longueur = Gros(s + 2, 2);
        if (longueur < 2)
            return {};
        // The TIFF block starts after marker, length and prefix. For a segment at 2 with length
        // 108, it is at 12 and holds 100 bytes; the next segment is at 2 + 2 + 108 = 112. A block
        // without a date does not end the search.
        if (marqueur == 0xE1 && longueur >= 8 && fichier.Lit(pos + 4, s + 4, 6) &&
            std::memcmp(s + 4, "Exif\0\0", 6) == 0)
            if (auto date = DateDeZone(fichier.Part(pos + 10, longueur - 8)))
                return date;
        pos += 2 + longueur;
    }
    return {};
}

std::optional<qint64> DatePng(const TPartFichier &fichier)
{
    quint64 pos = 8;
    // Image data can be split into many chunks, and eXIf may come after them, hence a limit well
    // above MorceauxMax.
    for (int i = 0; i < 1 << 20; ++i) {
        uchar m[8];
        if (!fichier.Lit(pos, m, 8))
            return {};
        const quint64 longueur = Gros(m, 4);
        if (std::memcmp(m + 4, "eXIf", 4) == 0)
            return DateDuMorceau(fichier, pos + 8, longueur);
        // eXIf vient souvent après les données (ImageMagick l'y met) : on les saute.
        if (std::memcmp(m + 4, "IEND", 4) == 0)
            return {};
        // 12 is the length, the type and the checksum: the 13-byte IHDR at 8 leads to 8 + 12 + 13
        // = 33.
        pos += 12 + longueur;
    }
    return {};
}

std::optional<qint64> DateWebp(const TPartFichier &fichier)
{
    uchar m[9];
    // Seul le conteneur étendu (VP8X) porte des métadonnées, et son drapeau le dit.
    if (!fichier.Lit(12, m, 9) || std::memcmp(m, "VP8X", 4) != 0 || !(m[8] & 0x08))
        return {};
    quint64 pos = 12;
    for (int i = 0; i < 1 << 20; ++i) {
        if (!fichier.Lit(pos, m, 8))
            return {};
        const quint64 longueur = Petit(m + 4, 4);
        if (std::memcmp(m, "EXIF", 4) == 0)
            return DateDuMorceau(fichier, pos + 8, longueur);
        // RIFF chunks are padded to an even size, which the length leaves out: 7 bytes of data
        // advance by 8 + 7 + 1 = 16.
        pos += 8 + longueur + (longueur & 1);
    }
    return {};
}

// Une lecture bornée dans une boîte HEIF déjà en mémoire ; une faute arrête tout.
class TCurseur
{
public:
    explicit TCurseur(QByteArrayView v) : v(v) {}
    quint64 Lit(int n)
    {
        // Eight bytes is the most a quint64 holds. Reading 0 bytes is allowed and gives 0, which
        // PlaceExif uses for fields that iloc declares absent.
        if (n < 0 || n > 8 || pos + quint64(n) > quint64(v.size())) {
            faute = true;
            return 0;
        }
        const quint64 x = Gros(reinterpret_cast<const uchar *>(v.data()) + pos, n);
        pos += quint64(n);
        return x;
    }
    bool faute = false;
    quint64 pos = 0;
    QByteArrayView v;
};

// Les boîtes filles d'une étendue : f(type, contenu) pour chacune, jusqu'à ce qu'il rende vrai.
template <class F> void Boites(QByteArrayView v, F f)
{
    TCurseur c(v);
    for (int i = 0; i < MorceauxMax && !c.faute && c.pos + 8 <= quint64(v.size()); ++i) {
        const quint64 debut = c.pos;
        quint64 taille = c.Lit(4);
        const QByteArrayView type = v.sliced(qsizetype(c.pos), 4);
        c.Lit(4);
        // Size 1 announces a 64-bit size after the type; size 0 means the box runs to the end of
        // the range.
        if (taille == 1)
            taille = c.Lit(8);
        else if (taille == 0)
            taille = quint64(v.size()) - debut;
        const quint64 entete = c.pos - debut;
        // A size at least as large as the header keeps the walk moving forward and the slice below
        // within bounds.
        if (c.faute || taille < entete || taille > quint64(v.size()) - debut)
            return;
        if (f(type, v.sliced(qsizetype(c.pos), qsizetype(taille - entete))))
            return;
        c.pos = debut + taille;
    }
}

// L'élément « Exif » d'iinf, puis sa place dans le fichier d'après iloc.
bool PlaceExif(QByteArrayView meta, quint64 &debut, quint64 &longueur)
{
    quint64 exif = 0;
    bool trouve = false, place = false;
    // The 4 bytes skipped are meta's version and flags. Items are looked up in a first pass and
    // places in a second, because iloc may come before iinf and is useless until the item number
    // is known.
    Boites(meta.sliced(qMin<qsizetype>(4, meta.size())),
           [&](QByteArrayView type, QByteArrayView v) {
               if (type == "iinf") {
                   TCurseur c(v);
                   const quint64 version = c.Lit(1);
                   c.Lit(3);
                   c.Lit(version == 0 ? 2 : 4);
                   Boites(v.sliced(qsizetype(qMin<quint64>(c.pos, quint64(v.size())))),
                          [&](QByteArrayView t, QByteArrayView e) {
                              TCurseur ce(e);
                              const quint64 ve = ce.Lit(1);
                              ce.Lit(3);
                              // Older entries carry no item type, so they cannot be recognised as
                              // Exif.
                              if (t != "infe" || ve < 2)
                                  return false;
                              const quint64 id = ce.Lit(ve == 2 ? 2 : 4);
                              ce.Lit(2);
                              const quint64 nature = ce.Lit(4);
                              if (ce.faute || nature != 0x45786966) // « Exif »
                                  return false;
                              exif = id;
                              return trouve = true;
                          });
               }
               return trouve && place;
           });
    if (!trouve)
        return false;
    Boites(meta.sliced(qMin<qsizetype>(4, meta.size())),
           [&](QByteArrayView type, QByteArrayView v) {
               if (type != "iloc")
                   return false;
               TCurseur c(v);
               const quint64 version = c.Lit(1);
               c.Lit(3);
               const quint64 a = c.Lit(1), b = c.Lit(1);
               // Each half-byte gives the width in bytes of a later field: 0x44 means offsets and
               // lengths of 4 bytes each. A width of 0 means the field is absent and counts as 0.
               const int tailleDecalage = int(a >> 4), tailleLongueur = int(a & 15);
               const int tailleBase = int(b >> 4);
               const int tailleIndice = version == 1 || version == 2 ? int(b & 15) : 0;
               const quint64 nombre = c.Lit(version < 2 ? 2 : 4);
               for (quint64 i = 0; i < nombre && !c.faute; ++i) {
                   const quint64 id = c.Lit(version < 2 ? 2 : 4);
                   // Only method 0 counts from the start of the file; other methods place the data
                   // elsewhere, so such an item is not used.
                   const quint64 methode = version == 1 || version == 2 ? c.Lit(2) & 15 : 0;
                   c.Lit(2);
                   const quint64 base = c.Lit(tailleBase);
                   const quint64 etendues = c.Lit(2);
                   // Every extent is read, even for other items, to reach the next entry. Only the
                   // first extent of the Exif item is kept.
                   for (quint64 e = 0; e < etendues && !c.faute; ++e) {
                       c.Lit(tailleIndice);
                       const quint64 decalage = c.Lit(tailleDecalage);
                       const quint64 lon = c.Lit(tailleLongueur);
                       if (id == exif && e == 0 && methode == 0 && !c.faute) {
                           debut = base + decalage;
                           longueur = lon;
                           // False if the addition wrapped around.
                           place = debut >= base;
                       }
                   }
               }
               return true;
           });
    return place;
}

std::optional<qint64> DateHeif(const TPartFichier &fichier)
{
    QByteArray meta;
    quint64 pos = 0;
    for (int i = 0; i < 64 && meta.isEmpty(); ++i) {
        uchar b[16];
        if (!fichier.Lit(pos, b, 8))
            return {};
        quint64 taille = Gros(b, 4), entete = 8;
        if (taille == 1) {
            if (!fichier.Lit(pos + 8, b + 8, 8))
                return {};
            taille = Gros(b + 8, 8);
            entete = 16;
        } else if (taille == 0) {
            taille = fichier.Taille() - pos;
        }
        if (taille < entete)
            return {};
        if (std::memcmp(b + 4, "meta", 4) == 0) {
            // Tested before the allocation, since the size comes from the file.
            if (taille - entete > MetaMax)
                return {};
            meta.resize(qsizetype(taille - entete));
            if (!fichier.Lit(pos + entete, meta.data(), quint64(meta.size())))
                return {};
        }
        pos += taille;
    }
    quint64 debut = 0, longueur = 0;
    uchar d[4];
    if (meta.isEmpty() || !PlaceExif(meta, debut, longueur) || longueur < 4 ||
        !fichier.Lit(debut, d, 4))
        return {};
    // L'élément commence par la distance de son en-tête TIFF.
    const quint64 saut = Gros(d, 4);
    // Compared with what remains after the 4-byte distance, so the subtraction in the next line
    // cannot wrap. With a length of 110 and a distance of 6, the TIFF block starts at debut + 10
    // and holds 100 bytes.
    if (saut > longueur - 4)
        return {};
    return DateDeZone(fichier.Part(debut + 4, longueur - 4).Part(saut, longueur - 4 - saut));
}

} // namespace

// The block must start at its TIFF header: an "Exif\0\0" prefix is not skipped here. The bytes are
// only viewed, and must stay valid during the call.
std::optional<qint64> DateDuBlocExif(QByteArrayView tiff)
{
    return DateDeZone(TMemoire(tiff));
}

std::optional<qint64> DatePrise(const QByteArray &chemin)
{
    // O_NONBLOCK keeps a named pipe from blocking the open; the check for a regular file then
    // discards it.
    const int fd = open(chemin.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    std::optional<qint64> date;
    struct stat etat;
    uchar tete[12];
    if (fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode)) {
        const TPartFichier fichier(fd, 0, quint64(etat.st_size));
        // 12 bytes are enough to recognise each format below; a shorter file gives no date.
        if (fichier.Lit(0, tete, 12)) {
            if (tete[0] == 0xFF && tete[1] == 0xD8)
                date = DateJpeg(fichier);
            else if (std::memcmp(tete, "\x89PNG\r\n\x1a\n", 8) == 0)
                date = DatePng(fichier);
            else if (std::memcmp(tete, "RIFF", 4) == 0 && std::memcmp(tete + 8, "WEBP", 4) == 0)
                date = DateWebp(fichier);
            else if (std::memcmp(tete, "II*\0", 4) == 0 || std::memcmp(tete, "MM\0*", 4) == 0)
                date = DateDeZone(fichier);
            else if (std::memcmp(tete + 4, "ftyp", 4) == 0)
                date = DateHeif(fichier);
        }
    }
    close(fd);
    return date;
}

// Falls back on the file's modification time, in whole seconds. It gives 0 when the file cannot be
// examined either, which a caller cannot tell apart from the start of 1970.
qint64 DatePriseOuFichier(const QByteArray &chemin)
{
    if (const auto date = DatePrise(chemin))
        return *date;
    struct stat etat;
    return stat(chemin.constData(), &etat) == 0 ? qint64(etat.st_mtim.tv_sec) : 0;
}
