#pragma once

// The application object. An exception that escapes an event handler is
// handed to the installed exception handler (the data module writes it to
// the day log) and the program goes on.

#include <QApplication>

#include <functional>

class TivanoApplication : public QApplication
{
    Q_OBJECT

public:
    using ExceptionHandler = std::function<void(const QString& message)>;

    TivanoApplication(int& argc, char** argv);

    void setExceptionHandler(ExceptionHandler handler) { m_exceptionHandler = std::move(handler); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void report(const QString& message);

    ExceptionHandler m_exceptionHandler;
};
