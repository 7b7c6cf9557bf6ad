#pragma once

// A one-line strip showing the tip the room engine sends: white, 10 pt 宋体,
// no scroll bars, no context menu, links that never open.

#include <QTextBrowser>

class TRollingTipPanel : public QTextBrowser
{
    Q_OBJECT

public:
    explicit TRollingTipPanel(QWidget* parent = nullptr);

    // Replaces the whole content with the text.
    void SetTip(const QString& html);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
