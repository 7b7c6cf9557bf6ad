#include "TframeChatView.h"

#include "THtmlChatView.h"
#include "TRollingTipPanel.h"

#include <QVBoxLayout>

TframeChatView::TframeChatView(TResDLL& resources, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frameChatView"));
    pnlTop = new TRollingTipPanel(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(22);
    hcvPublic = new THtmlChatView(this);
    hcvPublic->setObjectName(QStringLiteral("hcvPublic"));
    RollingTipPanel = new TRollingTipPanel(this);
    RollingTipPanel->setObjectName(QStringLiteral("RollingTipPanel"));
    RollingTipPanel->setFixedHeight(22);
    hcvPrivate = new THtmlChatView(this);
    hcvPrivate->setObjectName(QStringLiteral("hcvPrivate"));
    hcvPrivate->Reset(resources);
    pnlInput = new QFrame(this);
    pnlInput->setObjectName(QStringLiteral("pnlInput"));
    pnlInput->setFrameShape(QFrame::StyledPanel);
    pnlInput->setFixedHeight(112);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(pnlTop);
    layout->addWidget(hcvPublic, 3);
    layout->addWidget(RollingTipPanel);
    layout->addWidget(hcvPrivate, 2);
    layout->addWidget(pnlInput);
}
