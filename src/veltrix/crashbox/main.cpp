// The crash box: the crash handler starts this program, as a process cannot
// show a window from inside a signal handler, and waits until it is closed.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"),
                    QStringLiteral("应用程序发生错误。"));
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
    return box.exec();
}
