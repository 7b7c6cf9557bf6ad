#pragma once

// Another process holding an account's lock: this test program run again
// with only the holder test (AccountLockHolder.DISABLED_Hold), which takes
// the lock and keeps it until its standard input closes.

#include <QCoreApplication>
#include <QProcess>

class LockHolder
{
public:
    explicit LockHolder(const QString& account)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TIVANO_HOLD_LOCK", account);
        m_process.setProcessEnvironment(env);
        m_process.start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_filter=AccountLockHolder.DISABLED_Hold", "--gtest_also_run_disabled_tests"});
        QByteArray output;
        while (!output.contains("locked") && m_process.waitForReadyRead(20000))
            output += m_process.readAllStandardOutput();
        locked = output.contains("locked");
    }
    ~LockHolder() { release(); }

    // Lets the holder end normally, giving the lock back.
    void release()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(20000);
    }
    // Ends the holder as a crash would, leaving its lock file behind.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(20000);
    }

    bool locked = false;

private:
    QProcess m_process;
};
