#include "TfrmLoginHint.h"

#include "MessageBoxes.h"

#include <QLabel>

TfrmLoginHint::TfrmLoginHint(const QPixmap& background, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_owner(owner)
{
    setFixedSize(266, 87);
    auto* picture = new QLabel(this);
    picture->setPixmap(background);
    picture->setGeometry(rect());
    m_text = new QLabel(QStringLiteral("正在创建房间..."), this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setGeometry(rect());
    m_timer.setSingleShot(true);
    m_timer.setInterval(TimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const QPointer<QWidget> room = m_room;
        if (!room)
            return;
        // Hidden first: that enables the hall again, so its box can be used.
        hide();
        ShowMessage(m_owner, QStringLiteral("与服务器连接失败！"), QStringLiteral("提示"),
                    QMessageBox::Critical);
        if (room)
            room->close();
    });
}

QString TfrmLoginHint::text() const
{
    return m_text->text();
}

void TfrmLoginHint::ShowHint(const QString& text)
{
    m_text->setText(text);
    if (m_owner)
        move(m_owner->geometry().center() - QPoint(width() / 2, height() / 2));
    show();
}

void TfrmLoginHint::setRoom(QWidget* room)
{
    m_room = room;
    if (room)
        m_timer.start();
}

void TfrmLoginHint::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_owner)
        m_owner->setEnabled(true);
    m_timer.stop();
    m_room = nullptr;
}
