#pragma once

// Asked when the hall closes after login: leave the program, or log in with
// another account.

#include <QDialog>

class QPushButton;

class TfrmExitMsg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ChangeAccount = 6;
    static constexpr int Exit = 1;

    explicit TfrmExitMsg(QWidget* parent = nullptr);

    QPushButton* btnChangeAccount;
    QPushButton* btnExit;
};
