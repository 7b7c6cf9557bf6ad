/*
 * Builds a small tool window of three labels, taking the owner and notice texts from deploy.ini
 * with built-in defaults. Labels are sized in the constructor but placed at each show. The window
 * closes on a click or when it stops being active.
 */
#include "TfrmAbout.h"

#include "AppPaths.h"
#include "IniFile.h"

#include <QEvent>
#include <QLabel>

TfrmAbout::TfrmAbout(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(397, 74);
    lblProduct = new QLabel(QStringLiteral("TivanoOstra视频聊天室"), this);
    // The owner and notice belong to the deployment.
    const IniFile deploy(AppPaths::appPath(QStringLiteral("deploy.ini")));
    lblOwner = new QLabel(deploy.readString(QStringLiteral("About"), QStringLiteral("Owner"),
                                            QStringLiteral("ZedaRavu")),
                          this);
    lblNotice = new QLabel(
        deploy.readString(QStringLiteral("About"), QStringLiteral("Notice"),
                          QStringLiteral("Copyright (C) ZedaRavu. All rights reserved.")),
        this);
    for (QLabel* label : {lblProduct, lblOwner, lblNotice})
        label->adjustSize();
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    constexpr int Gap = 20;
    const int lineWidth = lblProduct->width() + Gap + lblOwner->width();
    const int left = (width() - lineWidth) / 2;
    lblProduct->move(left, 14);
    lblOwner->move(left + lblProduct->width() + Gap, 14);
    lblNotice->move((width() - lblNotice->width()) / 2, 44);
    activateWindow();
}

void TfrmAbout::mousePressEvent(QMouseEvent*)
{
    close();
}

void TfrmAbout::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The visibility check ignores activation changes while hidden; closing frees the window
    // through WA_DeleteOnClose.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        close();
}
