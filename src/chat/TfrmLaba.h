#pragma once

// "小喇叭": a loudspeaker line for the whole room, at the price its label
// names, in the account's loudspeaker font at the size 10.

#include "TfrmBroadcast.h"

class QRadioButton;

class TfrmLaba : public TfrmBroadcast
{
    Q_OBJECT

public:
    using Callback = std::function<void(const QString& chatText, bool world)>;

    explicit TfrmLaba(QWidget* parent);

    void SetCallback(Callback callback);

    QLabel* lblaba; // the label naming the price
    QRadioButton* CheckBoxLaba;
    QRadioButton* CheckBoxWorldLaba; // hidden: the world loudspeaker is not open

protected:
    void showEvent(QShowEvent* event) override;
};
