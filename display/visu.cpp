#include "visu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

TVisu::TVisu(QWidget *parent) : QWidget(parent)
{
    // Tout est peint depuis l'image : inutile d'effacer le fond avant.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVisu::Rafraichit()
{
    if (aPeindre.isEmpty())
        return;
    const QRect region = aPeindre;
    aPeindre = {};
    if (isVisible())
        repaint(region);
}

void TVisu::RafraichitAuRythmeEcran()
{
    // Peindre plus souvent que l'écran ne se renouvelle ne montrerait rien de plus, et une
    // peinture coûte des dizaines de fois la copie d'une ligne.
    if (!depuisPeinture.isValid() || depuisPeinture.nsecsElapsed() >= dureeImage)
        Rafraichit();
}

double TVisu::Frequence() const
{
    return qBound<qreal>(30, screen() ? screen()->refreshRate() : 60, 1000);
}

void TVisu::paintEvent(QPaintEvent *evenement)
{
    // Peint par la file d'événements (la fenêtre vient d'apparaître) : rien à repeindre.
    if ((QRegion(aPeindre) - evenement->region()).isEmpty())
        aPeindre = {};
    depuisPeinture.start();
    // Lue ici plutôt qu'à chaque point de rythme : trouver l'écran coûte plus qu'une ligne.
    dureeImage = static_cast<qint64>(1e9 / Frequence());
    QPainter peintre(this);
    const QRect r = evenement->rect();
    if (devicePixelRatioF() == 1) {
        peintre.drawImage(r.topLeft(), Image, r);
    } else {
        // Sur un bureau mis à l'échelle, chaque pixel de l'image devient un bloc net. On
        // peint l'image entière dans la région à peindre : à une échelle fractionnaire, un
        // morceau peint seul ne tomberait pas sur les mêmes pixels de l'écran.
        peintre.setRenderHint(QPainter::SmoothPixmapTransform, false);
        peintre.drawImage(QPoint(0, 0), Image);
    }
    // Hors de l'image (pendant un redimensionnement), le fond de fenêtre.
    const QRegion reste = QRegion(r).subtracted(QRect(QPoint(0, 0), Image.size()));
    for (const QRect &morceau : reste)
        peintre.fillRect(morceau, palette().color(QPalette::Base));
}

void TVisu::mouseReleaseEvent(QMouseEvent *evenement)
{
    emit BoutonRelache(evenement->button());
}
