/*
 * Shows the viewers of the own private microphone in a four-column table and reports the ticked
 * ones to cut through OnCutViewer. ShowViewers rebuilds every row from the list it gets, so ticks
 * not yet acted on are lost at each refresh. cutChecked removes each reported row at once, ahead
 * of the next list.
 */
#include "TfrmPersonMic.h"

#include "Vocabulary.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace {

// Column order of the table; Columns is the count used to size the table and the widths array.
enum Column
{
    Number,
    NickName,
    Level,
    Since,
    Columns
};

} // namespace

TfrmPersonMic::TfrmPersonMic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPersonMic"));
    setWindowTitle(QStringLiteral("我的私麦"));
    setFixedSize(364, 301);
    lblTitle = new QLabel(QStringLiteral("正在观看您私麦的用户："), this);
    lblTitle->setGeometry(10, 8, 344, 16);

    lvPersonMic = new QTableWidget(0, Columns, this);
    lvPersonMic->setObjectName(QStringLiteral("lvPersonMic"));
    lvPersonMic->setGeometry(10, 28, 344, 230);
    lvPersonMic->setHorizontalHeaderLabels({QStringLiteral("用户号"), QStringLiteral("昵称"),
                                            QStringLiteral("等级"), QStringLiteral("连接时间")});
    lvPersonMic->verticalHeader()->hide();
    lvPersonMic->setShowGrid(true);
    lvPersonMic->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvPersonMic->setSelectionBehavior(QAbstractItemView::SelectRows);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    lvPersonMic->setFont(font);
    const int widths[Columns] = {90, 105, 60, 80};
    for (int column = 0; column < Columns; ++column)
        lvPersonMic->setColumnWidth(column, widths[column]);
    // The level and time headers are centred to match their cells.
    for (const int column : {Level, Since})
        lvPersonMic->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignCenter);

    btnCutPersonMic = new QPushButton(QStringLiteral("断开"), this);
    btnCutPersonMic->setGeometry(279, 266, 75, 25);
    connect(btnCutPersonMic, &QPushButton::clicked, this, &TfrmPersonMic::cutChecked);
}

void TfrmPersonMic::ShowViewers(const QList<TMicViewerItem>& viewers)
{
    lvPersonMic->setRowCount(0);
    for (const TMicViewerItem& viewer : viewers) {
        const int row = lvPersonMic->rowCount();
        lvPersonMic->insertRow(row);
        auto* number = new QTableWidgetItem(QString::number(viewer.UserID));
        // Only the number cell can be ticked, and its tick is what cutChecked reads.
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        number->setCheckState(Qt::Unchecked);
        lvPersonMic->setItem(row, Number, number);
        lvPersonMic->setItem(row, NickName, new QTableWidgetItem(viewer.NickName));
        // Level + i relies on Since following Level in Column: texts[0] goes to Level and texts[1]
        // to Since.
        const QString texts[] = {GetUserLevelName(viewer.UserLevel),
                                 viewer.Since.toString(QStringLiteral("hh:mm:ss"))};
        for (int i = 0; i < 2; ++i) {
            auto* item = new QTableWidgetItem(texts[i]);
            item->setTextAlignment(Qt::AlignCenter);
            lvPersonMic->setItem(row, Level + i, item);
        }
    }
}

void TfrmPersonMic::cutChecked()
{
    // Walking from the last row keeps the indices still to visit valid after removeRow.
    for (int row = lvPersonMic->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem* number = lvPersonMic->item(row, Number);
        if (!number || number->checkState() != Qt::Checked)
            continue;
        bool ok = false;
        const int32_t uid = number->text().toInt(&ok);
        // A number that does not parse or is not above 0 is skipped, and its row stays.
        if (!ok || uid <= 0)
            continue;
        // Without a handler the ticked rows are still removed.
        if (OnCutViewer)
            OnCutViewer(uid);
        lvPersonMic->removeRow(row);
    }
}

void TfrmPersonMic::showEvent(QShowEvent* event)
{
    // Centred on the screen.
    if (const QScreen* display = screen()) {
        const QRect area = display->availableGeometry();
        // Moves the window so its centre lands on the centre of the screen's available area,
        // before the base show handling runs.
        move(area.center() - rect().center());
    }
    QDialog::showEvent(event);
}
