#pragma once

#include "images/commun/echeance.h"

#include <QImage>
#include <QPaintDevice>
#include <memory>

// Ce sur quoi Qt SVG dessine : une image, dont chaque ordre de dessin passe au peintre de Qt tant
// que l'échéance n'est pas passée, puis plus aucun. Le dessin d'un document va alors à sa fin
// sans plus rien peindre : mille fois mille aplats de la taille de l'écran ne tiennent pas le
// diaporama.
namespace Photos {

class TMoteurBorne;

class TDessinBorne final : public QPaintDevice
{
public:
    TDessinBorne(QImage &image, const TEcheance &echeance);
    ~TDessinBorne() override;
    TDessinBorne(const TDessinBorne &) = delete;
    TDessinBorne &operator=(const TDessinBorne &) = delete;

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric mesure) const override;

private:
    QImage &image;
    std::unique_ptr<TMoteurBorne> moteur;
};

} // namespace Photos
