#pragma once

// The chat area of a room window: the upper rolling tip, the public view,
// the lower rolling tip, the private view and, below them, the place of the
// input editor and its toolbar.

#include <QFrame>

class QFrame;
class TResDLL;
class THtmlChatView;
class TRollingTipPanel;

class TframeChatView : public QFrame
{
    Q_OBJECT

public:
    // Loads the private view's page from the resource bundle.
    TframeChatView(TResDLL& resources, QWidget* parent = nullptr);

    TRollingTipPanel* pnlTop;
    THtmlChatView* hcvPublic;
    TRollingTipPanel* RollingTipPanel;
    THtmlChatView* hcvPrivate;
    QFrame* pnlInput; // the editor and the toolbar
};
