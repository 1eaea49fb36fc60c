/*
 * Scans an XMP packet once, as a stream, and collects the text of the requested properties. Each
 * start tag is checked for properties written as attributes, then as an element. Names are
 * compared by namespace, so the packet's prefixes don't matter.
 */
#include "xmp.h"

#include <QXmlStreamReader>

namespace Exif {

QList<QString> ValeursXmp(QByteArrayView paquet, std::initializer_list<TProprieteXmp> proprietes)
{
    QList<QString> valeurs(qsizetype(proprietes.size()));
    qsizetype trouvees = 0;
    // Le rang de la propriété de cet espace et de ce nom, -1 pour une autre.
    const auto rang = [&](QStringView espace, QStringView nom) {
        qsizetype i = 0;
        for (const TProprieteXmp &p : proprietes) {
            if (espace == QLatin1String(p.Espace) && nom == QLatin1String(p.Nom))
                return i;
            ++i;
        }
        return qsizetype(-1);
    };
    const auto note = [&](qsizetype i, const QString &valeur) {
        // The first non-empty value stays, so each property counts once in trouvees, which ends
        // the loop early.
        if (i >= 0 && valeurs[i].isEmpty() && !valeur.isEmpty()) {
            valeurs[i] = valeur;
            ++trouvees;
        }
    };
    QXmlStreamReader xml(paquet.toByteArray());
    while (trouvees < valeurs.size() && !xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute &a : xml.attributes())
            note(rang(a.namespaceUri(), a.name()), a.value().toString().trimmed());
        // Comes after the attributes, because readElementText moves the reader on to the end tag.
        if (const qsizetype i = rang(xml.namespaceUri(), xml.name()); i >= 0)
            note(i, xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed());
    }
    return valeurs;
}

} // namespace Exif
