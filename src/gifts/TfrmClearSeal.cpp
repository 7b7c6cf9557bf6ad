/*
 * Builds the fixed-size seal-clearing confirmation, in which 确定 accepts the dialog and 取消 rejects
 * it.
 */
#include "TfrmClearSeal.h"

#include <QLabel>
#include <QPushButton>

TfrmClearSeal::TfrmClearSeal(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmClearSeal"));
    setWindowTitle(QStringLiteral("清除印章"));
    setFixedSize(306, 113);
    lblPrice = new QLabel(QStringLiteral("清除印章，您将付出10000金币！"), this);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnOK->setGeometry(70, 72, 75, 25);
    btnCancel->setGeometry(161, 72, 75, 25);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmClearSeal::showEvent(QShowEvent* event)
{
    // Centred across the dialog each time it shows.
    lblPrice->adjustSize();
    // adjustSize runs first so the width fits the text. Example: a dialog 306 wide and a label 200
    // wide give x = 53.
    lblPrice->move((width() - lblPrice->width()) / 2, 28);
    QDialog::showEvent(event);
}
