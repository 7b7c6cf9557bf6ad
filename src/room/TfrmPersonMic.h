#pragma once

// "我的私麦": the users watching the own private microphone, and "断开" for
// the ticked ones.

#include "Records.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

class TfrmPersonMic : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPersonMic(QWidget* parent = nullptr);

    // One row per viewer in list order: number, nickname, level name and the
    // time the viewer connected.
    void ShowViewers(const QList<TMicViewerItem>& viewers);

    // A viewer to cut off, from "断开".
    std::function<void(int32_t uid)> OnCutViewer;

    QLabel* lblTitle;
    QTableWidget* lvPersonMic;
    QPushButton* btnCutPersonMic;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // From the last row to the first: each ticked row with a number above 0
    // is reported and removed. The viewer list waits for the engine's word.
    void cutChecked();
};
