#pragma once

#include <QSpinBox>

// La boîte numérique à deux flèches du programme d'origine. Son texte fait foi : les
// flèches partent de la valeur lue et restent dans les bornes ; seuls chiffres, signes et
// séparateur décimal se tapent ; un nombre entier hors bornes n'est ramené à la borne
// qu'à la perte du clavier, et tout autre texte reste tel que tapé.
class TBoiteNumerique : public QSpinBox
{
    Q_OBJECT
public:
    explicit TBoiteNumerique(QWidget *parent = nullptr);

    // Le nombre entier du texte, sans contrôle des bornes ; le minimum pour un autre texte.
    int Lue() const;
    // La valeur lue, ramenée dans les bornes.
    int LueDansBornes() const;

    void stepBy(int pas) override;
    QValidator::State validate(QString &texte, int &position) const override;
    void fixup(QString &texte) const override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *evenement) override;
    void wheelEvent(QWheelEvent *evenement) override;
    void focusOutEvent(QFocusEvent *evenement) override;
    void hideEvent(QHideEvent *evenement) override;

private:
    bool Permis(QChar c) const;
    bool Entier(int *n = nullptr) const;
};
