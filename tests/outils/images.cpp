/*
 * Turns an image mismatch into a readable message and loads a file's raw bytes for tests;
 * DecritEcart gets both colours through Couleur and adds the sizes when they differ.
 */
#include "images.h"

#include <QFile>

namespace {
QString Couleur(const QImage &image, QPoint p)
{
    // With images of unequal size the differing point may lie outside one of them, so it is tested
    // before pixel() reads it.
    if (!image.rect().contains(p))
        return QStringLiteral("hors de l'image");
    return QColor(image.pixel(p)).name();
}
} // namespace

QByteArray DecritEcart(const QImage &obtenue, const QImage &attendue, QPoint ecart)
{
    QString texte = QStringLiteral("premier pixel différent en (%1, %2) : obtenu %3, attendu %4")
                        .arg(ecart.x())
                        .arg(ecart.y())
                        .arg(Couleur(obtenue, ecart), Couleur(attendue, ecart));
    if (obtenue.size() != attendue.size())
        texte += QStringLiteral(" ; tailles %1×%2 et %3×%4")
                     .arg(obtenue.width())
                     .arg(obtenue.height())
                     .arg(attendue.width())
                     .arg(attendue.height());
    return texte.toUtf8();
}

QByteArray Contenu(const QByteArray &chemin)
{
    QFile fichier(QFile::decodeName(chemin));
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}
