/*
 * Shows a fixed-size dialog whose one label fills it and plays the legend animation loaded from
 * the resources; if loading fails the label stays empty. The dialog frees itself when closed.
 */
#include "TfrmIcoInfo.h"

#include "TResDLL.h"

#include <QLabel>
#include <QMovie>

TfrmIcoInfo::TfrmIcoInfo(TResDLL& resources, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmIcoInfo"));
    setWindowTitle(QStringLiteral("图标说明"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(535, 465);
    imgLegend = new QLabel(this);
    imgLegend->setGeometry(rect());
    imgLegend->setAlignment(Qt::AlignCenter);
    auto* legend = new QMovie(this);
    if (resources.LoadGif(*legend, QStringLiteral("icoinfos"), QStringLiteral("GIF"))) {
        imgLegend->setMovie(legend);
        legend->start();
    }
}
