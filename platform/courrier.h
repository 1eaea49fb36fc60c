#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

class QEvent;

namespace Plateforme {

// Ce que des tâches du réservoir donnent à faire sur le fil d'un objet, dans l'ordre où elles le
// donnent. Le travail passe sous un verrou de la bibliothèque standard, que ThreadSanitizer
// voit ; l'événement qui l'annonce ne porte rien (Qt passe les siens sous ses propres verrous,
// qu'il ne voit pas). Avec le courrier s'en va ce qui n'a pas été fait : qui poste doit s'être
// tu avant qu'il ne disparaisse.
class TCourrier : public QObject
{
    Q_OBJECT
public:
    explicit TCourrier(QObject *parent = nullptr);

    // De tout fil.
    void Poste(std::function<void()> travail);

protected:
    bool event(QEvent *evenement) override;

private:
    std::mutex verrou;
    std::deque<std::function<void()>> travaux;
};

} // namespace Plateforme
