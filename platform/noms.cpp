/*
 * Bytes become text without loss, then text becomes something fit to show. NomEnTexte decodes
 * valid UTF-8 and stores each other byte as a lone low surrogate. Neutralise later turns those
 * surrogates into escapes for the error output, while PourUneBoite swaps them for the replacement
 * character. Both tell a stored byte from half of a real pair by looking at its neighbour.
 */
#include "noms.h"

#include "langue.h"

#include <cstdio>

namespace Plateforme {
namespace {

constexpr char16_t OctetGarde = 0xDC00;

// La longueur de la suite UTF-8 bien formée qui commence en p (1 à 4), 0 si elle ne l'est
// pas : ni forme trop longue, ni demi-caractère, ni au-delà de U+10FFFF.
qsizetype SuiteUtf8(const unsigned char *p, qsizetype reste, char32_t &code)
{
    const unsigned char c = p[0];
    if (c < 0x80) {
        code = c;
        return 1;
    }
    // C0 and C1 could only begin overlong forms, and F5 upwards would exceed U+10FFFF.
    const qsizetype n = c >= 0xC2 && c <= 0xDF   ? 2
                        : c >= 0xE0 && c <= 0xEF ? 3
                        : c >= 0xF0 && c <= 0xF4 ? 4
                                                 : 0;
    if (n == 0 || n > reste)
        return 0;
    // Keeps the lead byte's payload: for C3 A9, n is 2, the mask is 0x1F, and 3 shifted by 6 plus
    // 0x29 gives U+00E9.
    code = c & (0x7F >> n);
    for (qsizetype i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Indexed by length: E0 80 80 decodes to 0, below 0x800, so it is refused.
    const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool demi = code >= 0xD800 && code <= 0xDFFF;
    return code < minimum[n] || demi || code > 0x10FFFF ? 0 : n;
}

bool AEchapper(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

void Echappe(QString &texte, char lettre, char32_t valeur, int chiffres)
{
    texte += QLatin1Char('\\');
    texte += QLatin1Char(lettre);
    texte += QString::number(valeur, 16).rightJustified(chiffres, QLatin1Char('0'));
}

} // namespace

QString NomEnTexte(const QByteArray &octets)
{
    QString texte;
    texte.reserve(octets.size());
    const auto *p = reinterpret_cast<const unsigned char *>(octets.constData());
    for (qsizetype i = 0; i < octets.size();) {
        char32_t code = 0;
        if (const qsizetype n = SuiteUtf8(p + i, octets.size() - i, code)) {
            texte += QString::fromUcs4(&code, 1);
            i += n;
        } else {
            // Advances one byte only, so decoding resumes at the very next one. ASCII always
            // decodes, hence stored values stay within DC80 to DCFF.
            texte += QChar(char16_t(OctetGarde + p[i++]));
        }
    }
    return texte;
}

QString Neutralise(const QString &texte)
{
    QString sur;
    sur.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        // Must precede the stored-byte test, since a real pair's low half can also fall in DC80 to
        // DCFF.
        if (c.isHighSurrogate() && i + 1 < texte.size() && texte[i + 1].isLowSurrogate()) {
            sur += c;
            sur += texte[++i];
        } else if (c.unicode() >= OctetGarde + 0x80 && c.unicode() <= OctetGarde + 0xFF) {
            Echappe(sur, 'x', c.unicode() - OctetGarde, 2);
        } else if (c.isSurrogate()) {
            Echappe(sur, 'u', c.unicode(), 4);
        } else if (c == QLatin1Char('\\')) {
            // Doubled so that a literal backslash in a name cannot pass for an escape.
            sur += QLatin1String("\\\\");
        } else if (c.unicode() < 0x80 && AEchapper(c.unicode())) {
            Echappe(sur, 'x', c.unicode(), 2);
        } else if (AEchapper(c.unicode())) {
            Echappe(sur, 'u', c.unicode(), 4);
        } else {
            sur += c;
        }
    }
    return sur;
}

QString PourUneBoite(QString texte)
{
    for (qsizetype i = 0; i < texte.size(); ++i) {
        // The preceding high surrogate is still intact here, as only low ones are replaced.
        const bool paire = i > 0 && texte[i - 1].isHighSurrogate() && texte[i].isLowSurrogate();
        if (texte[i].isLowSurrogate() && !paire)
            texte[i] = QChar::ReplacementCharacter;
    }
    return texte;
}

void DitSurLaSortieDErreur(const QString &texte)
{
    const QString ligne = Traduit("Ligne", "pivorelle : %1\n").arg(Neutralise(texte));
    std::fputs(ligne.toLocal8Bit().constData(), stderr);
}

} // namespace Plateforme
