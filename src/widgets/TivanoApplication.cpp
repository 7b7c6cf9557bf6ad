#include "TivanoApplication.h"

#include "ProgramVersion.h"

#include <exception>

TivanoApplication::TivanoApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tivano"));
    setOrganizationName(QStringLiteral("ZedaRavu"));
    setApplicationVersion(ProgramVersionText());
}

bool TivanoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        report(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        report(QStringLiteral("Unknown exception"));
    }
    return false;
}

void TivanoApplication::report(const QString& message)
{
    if (m_exceptionHandler)
        m_exceptionHandler(message);
}
