/*
 * Builds the two read-only report lists of the gift dialog and fills them from a statistic.
 * reportList makes a flat, row-selecting list with one caption and width per column, and records
 * which columns are centred only in the header item's alignment. fill reads that alignment back to
 * centre the same cells of every row. ShowStatistic refills both lists on each call and picks the
 * tab to show.
 */
#include "TfrmMyGift.h"

#include "GiftReport.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

struct Column
{
    QString caption;
    int width;
    bool centred;
};

// Captions and widths come from the one column list, so they stay index-aligned; e.g. the receive
// list gets five columns, of which 2, 3 and 4 (数量, 得到金币, 得到积分) are centred.
QTreeWidget* reportList(const QList<Column>& columns, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList captions;
    for (const Column& column : columns)
        captions << column.caption;
    list->setHeaderLabels(captions);
    for (int i = 0; i < columns.size(); ++i) {
        list->setColumnWidth(i, columns[i].width);
        if (columns[i].centred)
            list->headerItem()->setTextAlignment(i, Qt::AlignCenter);
    }
    return list;
}

void fill(QTreeWidget* list, const GiftReportRows& rows)
{
    // Clearing first makes each call replace the rows rather than append to them.
    list->clear();
    const QTreeWidgetItem* header = list->headerItem();
    for (const QStringList& row : rows) {
        auto* item = new QTreeWidgetItem(list, row);
        for (int i = 0; i < row.size(); ++i) {
            // Qt::AlignCenter includes Qt::AlignHCenter, so this test picks exactly the columns
            // reportList centred.
            if (header->textAlignment(i) & Qt::AlignHCenter)
                item->setTextAlignment(i, Qt::AlignCenter);
        }
    }
}

} // namespace

TfrmMyGift::TfrmMyGift(QWidget* owner, bool freeOnClose) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("我的礼物"));
    // With freeOnClose false the attribute is cleared, so closing only hides the dialog and the
    // owner can show it again.
    setAttribute(Qt::WA_DeleteOnClose, freeOnClose);
    resize(415, 356);
    pgcGift = new QTabWidget(this);
    lvReceive = reportList({{QStringLiteral("名称"), 70, false},
                            {QStringLiteral("赠送用户"), 115, false},
                            {QStringLiteral("数量"), 50, true},
                            {QStringLiteral("得到金币"), 70, true},
                            {QStringLiteral("得到积分"), 70, true}},
                           pgcGift);
    lvSend = reportList({{QStringLiteral("名称"), 70, false},
                         {QStringLiteral("接收用户"), 170, false},
                         {QStringLiteral("数量"), 60, true},
                         {QStringLiteral("扣除金币"), 90, true}},
                        pgcGift);
    pgcGift->addTab(lvReceive, QStringLiteral("接收的礼物"));
    pgcGift->addTab(lvSend, QStringLiteral("送出的礼物"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(pgcGift);
    // Centres the dialog over its owner; rect() is already 415 by 356 here because resize ran
    // first.
    if (owner)
        move(owner->geometry().center() - rect().center());
}

void TfrmMyGift::ShowStatistic(const TGiftStatistic& statistic)
{
    fill(lvReceive, ReceivedGiftRows(statistic));
    fill(lvSend, SentGiftRows(statistic));
    // The sent tab shows only when ItemCount(false) is positive and ItemCount(true) is zero; e.g.
    // counts of 3 and 0 pick lvSend, while 3 and 2 pick lvReceive.
    pgcGift->setCurrentWidget(
        statistic.ItemCount(false) > 0 && statistic.ItemCount(true) == 0 ? lvSend : lvReceive);
}
