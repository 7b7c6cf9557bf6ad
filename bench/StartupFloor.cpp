// The floor for the program's start-up: the least a Qt Widgets program does
// to put one small dialog on screen (an application object, a dialog of two
// fields and a button). It writes the program's own line at the dialog's
// first exposure, so bench_startup times both alike.

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include <cstdio>

namespace {

class FirstExposure : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            std::puts("start: login dialog on screen");
            std::fflush(stdout);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("用户名："), new QLineEdit(&dialog));
    form->addRow(QStringLiteral("登录密码："), new QLineEdit(&dialog));
    form->addRow(new QPushButton(QStringLiteral("登      录"), &dialog));
    dialog.winId();
    FirstExposure onScreen;
    dialog.windowHandle()->installEventFilter(&onScreen);
    dialog.show();
    return application.exec();
}
