#pragma once

// The about box: the product line and the owner line side by side, the
// notice line centred below. A click anywhere or losing activation closes
// it; it frees itself when closed.

#include <QWidget>

class QLabel;

class TfrmAbout : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QLabel* lblProduct;
    QLabel* lblOwner;
    QLabel* lblNotice;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
};
