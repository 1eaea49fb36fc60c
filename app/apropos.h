#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmAPropos;
}

// La boîte « A propos », modale ; on n'en sort que par son bouton Ok.
class TFrmAPropos : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmAPropos(QWidget *parent = nullptr);
    ~TFrmAPropos() override;

    void Init();
    void iBbtOkClick();
    void FormCreate();

    bool ModeInit = false;

protected:
    void keyPressEvent(QKeyEvent *evenement) override;
    void showEvent(QShowEvent *evenement) override;

private:
    std::unique_ptr<Ui::FrmAPropos> ui;
    bool dejaMontree = false;
};
