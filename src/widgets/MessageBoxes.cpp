#include "MessageBoxes.h"

#include <QInputDialog>
#include <QPushButton>

#include <memory>

namespace {

QMessageBox* messageBox(QWidget* parent, const QString& text, const QString& caption,
                        QMessageBox::Icon icon)
{
    auto* box = new QMessageBox(icon, caption, text, QMessageBox::NoButton, parent);
    // Texts may come from servers: shown as they are, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    return box;
}

} // namespace

void ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                 QMessageBox::Icon icon)
{
    const std::unique_ptr<QMessageBox> box(messageBox(parent, text, caption, icon));
    box->exec();
}

void OpenMessage(QWidget* parent, const QString& text, const QString& caption,
                 QMessageBox::Icon icon)
{
    QMessageBox* box = messageBox(parent, text, caption, icon);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& caption, QMessageBox::Icon icon,
              DefaultAnswer defaultAnswer)
{
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    box.setDefaultButton(defaultAnswer == DefaultAnswer::Yes ? yes : no);
    box.exec();
    return box.clickedButton() == yes;
}

std::optional<QString> AskText(QWidget* parent, const QString& caption, const QString& prompt,
                               bool password)
{
    QInputDialog box(parent);
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}
