/*
 * Builds a plain recursive listing of image paths: ParcoursDeReference hands one list down through
 * Parcourt, which appends matching files and enters a folder as soon as it meets it, so the order
 * is that of the directory reader.
 */
#include "reference.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

bool Retenu(const QString &nom, bool tousFormats)
{
    QStringList fins{QStringLiteral(".bmp")};
    if (tousFormats)
        fins << QStringLiteral(".jpg") << QStringLiteral(".jpeg") << QStringLiteral(".png")
             << QStringLiteral(".gif") << QStringLiteral(".webp") << QStringLiteral(".tif")
             << QStringLiteral(".tiff");
    for (const QString &fin : fins)
        if (nom.endsWith(fin, Qt::CaseInsensitive))
            return true;
    return false;
}

void Parcourt(const QString &dossier, bool tousFormats, bool commeAutrui, QByteArrayList &chemins)
{
    // Without QDir::Hidden, dot names are left out; QDir::System keeps broken links in the
    // listing, which isFile() then rejects.
    QDirIterator it(dossier, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isFile() && Retenu(info.fileName(), tousFormats))
            chemins << QFile::encodeName(info.filePath());
        // permission() is true only if both bits are set, so a folder with mode 0754 is passed
        // over.
        const bool permis = !commeAutrui || info.permission(QFile::ReadOther | QFile::ExeOther);
        if (info.isDir() && !info.isSymLink() && permis)
            Parcourt(info.filePath(), tousFormats, commeAutrui, chemins);
    }
}

} // namespace

QByteArrayList ParcoursDeReference(const QByteArray &dossier, bool tousFormats, bool commeAutrui)
{
    QByteArrayList chemins;
    Parcourt(QFile::decodeName(dossier), tousFormats, commeAutrui, chemins);
    return chemins;
}
