#pragma once

#include "platform/langue.h"

#include <QString>
#include <exception>
#include <functional>
#include <new>

namespace Plateforme {

// Erreur levée par un gestionnaire ; son message finit dans le rapport standard. La raison,
// à part, ne va qu'où le message d'origine peut être complété (la sortie d'erreur).
class Erreur : public std::exception
{
public:
    explicit Erreur(QString message, QString raison = {});
    const QString &Message() const { return message; }
    const QString &Raison() const { return raison; }
    const char *what() const noexcept override { return utf8.constData(); }

private:
    QString message;
    QString raison;
    QByteArray utf8;
};

// Boîte « Erreur », icône d'arrêt, bouton « &OK » : les erreurs que le programme repère.
void MessageErreur(const QString &texte);

// Rapport standard : « Pivorelle », icône d'arrêt, le message suivi d'un point.
void RapportErreur(const QString &message);

// Fin du programme demandée à la boucle d'événements (en file, donc après le démarrage).
void DemandeFin();

// Les essais et l'outil de liste détournent les boîtes ; rien ne s'affiche alors.
enum class Boite { Erreur, Rapport };
using Intercepteur = std::function<void(Boite, const QString &texte)>;
void Intercepte(Intercepteur intercepteur);

// Exécute un gestionnaire : aucune exception ne traverse la boucle d'événements.
template <typename F> bool Protege(F &&gestionnaire) noexcept
{
    try {
        gestionnaire();
        return true;
    } catch (const Erreur &e) {
        RapportErreur(e.Message());
    } catch (const std::bad_alloc &) {
        RapportErreur(Traduit("Erreurs", "Mémoire insuffisante"));
    } catch (const std::exception &e) {
        RapportErreur(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace Plateforme
