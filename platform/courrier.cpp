#include "courrier.h"

#include <QCoreApplication>
#include <QEvent>

namespace Plateforme {
namespace {

const QEvent::Type Arrive = QEvent::Type(QEvent::registerEventType());

} // namespace

TCourrier::TCourrier(QObject *parent) : QObject(parent) {}

void TCourrier::Poste(std::function<void()> travail)
{
    {
        const std::lock_guard garde(verrou);
        travaux.push_back(std::move(travail));
    }
    QCoreApplication::postEvent(this, new QEvent(Arrive));
}

// Un événement par travail posté ; le premier les fait tous, les suivants n'en trouvent plus.
bool TCourrier::event(QEvent *evenement)
{
    if (evenement->type() != Arrive)
        return QObject::event(evenement);
    std::deque<std::function<void()>> arrives;
    {
        const std::lock_guard garde(verrou);
        arrives.swap(travaux);
    }
    for (const std::function<void()> &travail : arrives)
        travail();
    return true;
}

} // namespace Plateforme
