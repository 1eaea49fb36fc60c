#include "visu.h"

#include <QMouseEvent>
#include <QPainter>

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

void TVisu::paintEvent(QPaintEvent *evenement)
{
    QPainter peintre(this);
    const QRect r = evenement->rect();
    peintre.drawImage(r.topLeft(), Image, r);
    // Hors de l'image (pendant un redimensionnement), le fond de fenêtre.
    const QRegion reste = QRegion(r).subtracted(QRect(QPoint(0, 0), Image.size()));
    for (const QRect &morceau : reste)
        peintre.fillRect(morceau, palette().color(QPalette::Base));
}

void TVisu::mouseReleaseEvent(QMouseEvent *evenement)
{
    emit BoutonRelache(evenement->button());
}
