#include "legende.h"

#include "platform/langue.h"

#include <QFile>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

namespace {

// Les liants sans chasse (U+200C, U+200D) composent les emoji (👨‍👩‍👧) et s'écrivent
// en persan : ils restent, seuls de leur catégorie.
bool Imprimable(char32_t c)
{
    return QChar::isPrint(c) || c == 0x200C || c == 0x200D;
}

// L'anglais d'une locale anglaise, le sien ; d'une autre, celui des États-Unis.
QString TexteDate(const QDateTime &date)
{
    if (Plateforme::LangueFrancaise())
        return date.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    const QLocale locale = QLocale().language() == QLocale::English
                               ? QLocale()
                               : QLocale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(date, QLocale::ShortFormat);
}

} // namespace

QString TexteLegende(const QByteArray &chemin, const QDateTime &date)
{
    const qsizetype barre = chemin.lastIndexOf('/');
    // Caractère par caractère, pas par moitié : un emoji (deux moitiés) se dessine.
    QString nom;
    for (const char32_t c : QFile::decodeName(chemin.mid(barre + 1)).toUcs4())
        nom += Imprimable(c) ? QString::fromUcs4(&c, 1) : QStringLiteral("?");
    if (!date.isValid())
        return nom;
    return nom + QStringLiteral("  ·  ") + TexteDate(date);
}

TLegende::TLegende(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TLegende::Montre(const QString &texte, const QRect &cadre, int hauteurEcran)
{
    this->texte = texte;
    if (texte.isEmpty() || cadre.isEmpty()) {
        hide();
        return;
    }
    // Un quarantième de l'écran : 27 pixels en 1080 lignes, 54 en 2160.
    QFont police = font();
    police.setPixelSize(qMax(12, hauteurEcran / 40));
    const QFontMetrics mesure(police);
    // Four margins come off the frame width: two pad the text inside the band, two stay outside
    // it. At 1080 lines the margin is 27 / 2 = 13, so 52 pixels.
    const int marge = police.pixelSize() / 2;
    // Jamais plus large que le cadre : le nom se coupe au milieu.
    const QString vu =
        mesure.elidedText(texte, Qt::ElideMiddle, qMax(0, cadre.width() - 4 * marge));
    const QSize taille(mesure.horizontalAdvance(vu) + 2 * marge, mesure.height() + marge);
    dessin = QImage(taille, QImage::Format_ARGB32_Premultiplied);
    dessin.fill(Qt::transparent);
    QPainter peintre(&dessin);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(QColor(0, 0, 0, 150));
    peintre.drawRoundedRect(dessin.rect(), marge / 2.0, marge / 2.0);
    peintre.setFont(police);
    peintre.setPen(Qt::white);
    peintre.drawText(dessin.rect(), Qt::AlignCenter | Qt::TextSingleLine, vu);
    peintre.end();
    // bottom() is the last row inside the frame, hence the + 1.
    const QRect place(QPoint(cadre.left() + marge, cadre.bottom() + 1 - marge - taille.height()),
                      taille);
    // A frame smaller than the band crops it.
    setGeometry(place.intersected(cadre));
    raise();
    show();
    update();
}

void TLegende::paintEvent(QPaintEvent *)
{
    QPainter(this).drawImage(0, 0, dessin);
}
