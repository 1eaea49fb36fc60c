/*
 * Routes error texts either to a modal critical box or, once one is set, to a process-wide
 * interceptor that replaces the box.
 */
#include "erreurs.h"

#include "noms.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace Plateforme {
namespace {
Intercepteur intercepteur;

void Affiche(const QString &titre, const QString &texte, const QString &bouton)
{
    QMessageBox boite(QMessageBox::Critical, titre, PourUneBoite(texte));
    // Les noms de dossiers et de fichiers viennent du dehors : jamais de texte riche.
    boite.setTextFormat(Qt::PlainText);
    boite.addButton(bouton, QMessageBox::AcceptRole);
    boite.exec();
}
} // namespace

// utf8 is built from the message member, initialised first by declaration order, so the pointer
// what() returns lives as long as the exception.
Erreur::Erreur(QString texte, QString raison)
    : message(std::move(texte)), raison(std::move(raison)), utf8(message.toUtf8())
{
}

void MessageErreur(const QString &texte)
{
    if (intercepteur)
        return intercepteur(Boite::Erreur, texte);
    Affiche(Traduit("Erreurs", "Erreur"), texte, Traduit("Erreurs", "&OK"));
}

void RapportErreur(const QString &message)
{
    const QString texte = message + QLatin1Char('.');
    if (intercepteur)
        return intercepteur(Boite::Rapport, texte);
    Affiche(QStringLiteral("Pivorelle"), texte, Traduit("Erreurs", "OK"));
}

void DemandeFin()
{
    // Queued because a quit called before the event loop starts would have no effect; without an
    // application nothing happens.
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

// An empty function brings the boxes back.
void Intercepte(Intercepteur nouveau)
{
    intercepteur = std::move(nouveau);
}

} // namespace Plateforme
