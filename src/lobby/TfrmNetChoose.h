#pragma once

// Which of the two login networks the user prefers; stored with WriteNetType.

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;

class TfrmNetChoose : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmNetChoose(QWidget* parent = nullptr);

    QRadioButton* crbTelecom;
    QRadioButton* crbNetcom;
    QCheckBox* crbDefaultChoose;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOKClick();
};
