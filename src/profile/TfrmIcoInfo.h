#pragma once

// "图标说明": the legend of the user list's icons, one animated picture
// from the resource library ("icoinfos").

#include <QDialog>

class QLabel;
class TResDLL;

class TfrmIcoInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmIcoInfo(TResDLL& resources, QWidget* parent = nullptr);

    QLabel* imgLegend;
};
