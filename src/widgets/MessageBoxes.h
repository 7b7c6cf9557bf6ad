#pragma once

// The program's fixed-text message boxes and input box, with Chinese buttons.

#include <QMessageBox>
#include <QString>

#include <optional>

class QWidget;

// The text for a program file that is missing or cannot be read.
inline const QString DamagedInstallationText = QStringLiteral("安装文件被损坏，请重新下载安装！");

void ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                 QMessageBox::Icon icon);

// The same box without a nested loop: shown over parent's window, freed
// when closed (the parent may go meanwhile, taking the box with it).
void OpenMessage(QWidget* parent, const QString& text, const QString& caption,
                 QMessageBox::Icon icon);

// The button Enter presses in a yes/no box.
enum class DefaultAnswer
{
    Yes,
    No
};

// "是"/"否"; true for "是".
bool AskYesNo(QWidget* parent, const QString& text, const QString& caption,
              QMessageBox::Icon icon = QMessageBox::Question,
              DefaultAnswer defaultAnswer = DefaultAnswer::Yes);

// A one-line input box; echo Password hides what is typed. nullopt when
// cancelled.
std::optional<QString> AskText(QWidget* parent, const QString& caption, const QString& prompt,
                               bool password = false);
