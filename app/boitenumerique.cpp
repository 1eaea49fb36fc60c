#include "boitenumerique.h"

#include "platform/son.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

TBoiteNumerique::TBoiteNumerique(QWidget *parent) : QSpinBox(parent) {}

bool TBoiteNumerique::Entier(int *n) const
{
    bool lu = false;
    const int valeur = text().toInt(&lu);
    if (n)
        *n = lu ? valeur : minimum();
    return lu;
}

int TBoiteNumerique::Lue() const
{
    int n = 0;
    Entier(&n);
    return n;
}

int TBoiteNumerique::LueDansBornes() const
{
    return qBound(minimum(), Lue(), maximum());
}

void TBoiteNumerique::stepBy(int pas)
{
    // Depuis le texte tel qu'il est, pas depuis la dernière valeur que Qt a retenue.
    setValue(qBound(minimum(), Lue() + pas, maximum()));
    selectAll();
}

QAbstractSpinBox::StepEnabled TBoiteNumerique::stepEnabled() const
{
    // Toujours : un texte hors bornes revient à la borne par la flèche même qui l'y mène.
    if (isReadOnly())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

bool TBoiteNumerique::Permis(QChar c) const
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
           c == QLatin1Char('-') || QString(c) == locale().decimalPoint();
}

QValidator::State TBoiteNumerique::validate(QString &texte, int &) const
{
    for (const QChar c : texte)
        if (!Permis(c))
            return QValidator::Invalid;
    bool lu = false;
    const int n = texte.toInt(&lu);
    return lu && n >= minimum() && n <= maximum() ? QValidator::Acceptable
                                                  : QValidator::Intermediate;
}

void TBoiteNumerique::fixup(QString &) const
{
    // Le texte reste tel que tapé.
}

void TBoiteNumerique::keyPressEvent(QKeyEvent *evenement)
{
    switch (evenement->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return;
    default:
        break;
    }
    // Les caractères de commande passent (effacement, tabulation, Ctrl+C…), sauf Entrée.
    const QString texte = evenement->text();
    const QChar c = texte.isEmpty() ? QChar() : texte.front();
    const bool entree = evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter;
    if (entree || (!texte.isEmpty() && c.unicode() >= 32 && c.unicode() != 127 && !Permis(c))) {
        Plateforme::Bip();
        return;
    }
    QSpinBox::keyPressEvent(evenement);
}

void TBoiteNumerique::wheelEvent(QWheelEvent *evenement)
{
    evenement->ignore();
}

void TBoiteNumerique::focusOutEvent(QFocusEvent *evenement)
{
    // Seul un nombre entier hors bornes change ; Qt récrirait tout autre texte. Quitter
    // la fenêtre n'est pas quitter la boîte.
    const QString texte = text();
    int n = 0;
    const bool quitte = evenement->reason() != Qt::ActiveWindowFocusReason &&
                        evenement->reason() != Qt::PopupFocusReason;
    const bool ramene = quitte && Entier(&n) && (n < minimum() || n > maximum());
    if (ramene)
        setValue(n);
    QSpinBox::focusOutEvent(evenement);
    if (!ramene && text() != texte)
        lineEdit()->setText(texte);
}

void TBoiteNumerique::hideEvent(QHideEvent *evenement)
{
    const QString texte = text();
    QSpinBox::hideEvent(evenement);
    if (text() != texte)
        lineEdit()->setText(texte);
}
