#include "signaux.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Plateforme {
namespace {

// Le gestionnaire ne fait qu'écrire un octet dans ce tube, que la boucle d'événements lit.
int tube[2] = {-1, -1};

void Recoit(int numero)
{
    const int avant = errno;
    std::signal(numero, SIG_DFL);
    const char un = 1;
    if (write(tube[1], &un, 1) < 0) {
        // Le tube est plein : une fin est déjà demandée.
    }
    errno = avant;
}

} // namespace

void FinSurSignal()
{
    if (tube[0] >= 0 || pipe2(tube, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *veilleur =
        new QSocketNotifier(tube[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(veilleur, &QSocketNotifier::activated, veilleur, [] {
        char octet;
        while (read(tube[0], &octet, 1) > 0) {
        }
        // Pas quit() : il demanderait aux fenêtres de se fermer, et celle du kiosque refuse.
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = Recoit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace Plateforme
