#pragma once

// "我的礼物": the gifts received and sent in a room, on two tabs with their
// totals. The room window keeps its own (closing hides it); the hall's
// frees itself when closed.

#include <QDialog>

class QTabWidget;
class QTreeWidget;
class TGiftStatistic;

class TfrmMyGift : public QDialog
{
    Q_OBJECT

public:
    // freeOnClose: the hall's window goes when closed; a room's is hidden.
    TfrmMyGift(QWidget* owner, bool freeOnClose);

    // Fills both lists; with sent gifts and none received the sent tab shows.
    void ShowStatistic(const TGiftStatistic& statistic);

    QTabWidget* pgcGift;
    QTreeWidget* lvReceive;
    QTreeWidget* lvSend;
};
