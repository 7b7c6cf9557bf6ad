// Crash reporting: the signal-to-code mapping as a table, then real crashes
// in child programs that load a private copy of the socket library: the
// report's exact bytes, the minidump's streams, one crash box and death by
// the signal; a debugger reading the dump; two crashes in a row; two threads
// crashing at once; outputs that cannot be written.

#include "CrashCodes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>

namespace {

const QByteArray AccessText = "The thread tried to read from or write to a virtual address for "
                              "which it does not have the appropriate access. ";
const QByteArray StackText = "The thread used up its stack.";
const QByteArray CppText = "C++ Exception !";
const QByteArray UnknownText = "Unknow code .";

TEST(CrashCodes, SignalsMapToTheirCodesAndTexts)
{
    constexpr uint64_t sp = 0x7ffd00100000;
    struct Row
    {
        int signal;
        int code;
        uint64_t fault;
        uint32_t expected;
    };
    const Row rows[] = {
        {SIGSEGV, SEGV_MAPERR, 0, 0xC0000005},
        {SIGSEGV, SEGV_ACCERR, sp + 70000, 0xC0000005},
        {SIGSEGV, SEGV_MAPERR, sp - 8, 0xC00000FD},
        {SIGSEGV, SEGV_ACCERR, sp + 4096, 0xC00000FD},
        {SIGSEGV, SI_KERNEL, 0, 0xC0000005},
        {SIGSEGV, SI_USER, 0, CrashCodes::Unknown},
        {SIGBUS, BUS_ADRALN, 1, 0x80000002},
        {SIGBUS, BUS_ADRERR, 1, 0xC0000006},
        {SIGBUS, BUS_OBJERR, 1, 0xC0000006},
        {SIGBUS, BUS_MCEERR_AR, 1, CrashCodes::Unknown},
        {SIGILL, ILL_PRVOPC, 0, 0xC0000096},
        {SIGILL, ILL_PRVREG, 0, 0xC0000096},
        {SIGILL, ILL_ILLOPN, 0, 0xC000001D},
        {SIGILL, ILL_ILLOPC, 0, 0xC000001D},
        {SIGILL, SI_TKILL, 0, CrashCodes::Unknown},
        {SIGFPE, FPE_INTDIV, 0, 0xC0000094},
        {SIGFPE, FPE_INTOVF, 0, 0xC0000095},
        {SIGFPE, FPE_FLTDIV, 0, 0xC000008E},
        {SIGFPE, FPE_FLTOVF, 0, 0xC0000091},
        {SIGFPE, FPE_FLTUND, 0, 0xC0000093},
        {SIGFPE, FPE_FLTRES, 0, 0xC000008F},
        {SIGFPE, FPE_FLTINV, 0, 0xC0000090},
        {SIGFPE, FPE_FLTSUB, 0, 0xC000008C},
        {SIGTRAP, TRAP_BRKPT, 0, 0x80000003},
        {SIGTRAP, SI_KERNEL, 0, 0x80000003},
        {SIGTRAP, TRAP_TRACE, 0, 0x80000004},
        {SIGABRT, SI_TKILL, 0, CrashCodes::Unknown},
        {SIGSEGV, SI_QUEUE, 0, CrashCodes::Unknown},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CrashCodes::FromSignal(row.signal, row.code, row.fault, sp), row.expected)
            << strsignal(row.signal) << " code " << row.code;
    }
    // An uncaught C++ exception names the abort that ends it, and only that.
    EXPECT_EQ(CrashCodes::FromCrash(SIGABRT, SI_TKILL, 0, sp, true), CrashCodes::CppException);
    EXPECT_EQ(CrashCodes::FromCrash(SIGABRT, SI_TKILL, 0, sp, false), CrashCodes::Unknown);
    EXPECT_EQ(CrashCodes::FromCrash(SIGSEGV, SEGV_MAPERR, 0, sp, true), 0xC0000005u);

    // What recurs when the handler returns, and what has to be raised again.
    struct Again
    {
        int signal;
        int code;
        bool recurs;
    };
    for (const Again& row : {Again{SIGSEGV, SEGV_MAPERR, true}, Again{SIGBUS, BUS_ADRALN, true},
                             Again{SIGBUS, BUS_MCEERR_AO, false}, Again{SIGILL, ILL_ILLOPN, true},
                             Again{SIGFPE, FPE_INTDIV, true}, Again{SIGTRAP, SI_KERNEL, false},
                             Again{SIGABRT, SI_TKILL, false}, Again{SIGSEGV, SI_USER, false}}) {
        EXPECT_EQ(CrashCodes::Recurs(row.signal, row.code), row.recurs)
            << strsignal(row.signal) << " code " << row.code;
    }

    EXPECT_EQ(QByteArray(CrashCodes::Text(0xC0000005)), AccessText);
    EXPECT_EQ(QByteArray(CrashCodes::Text(0xC00000FD)), StackText);
    EXPECT_EQ(QByteArray(CrashCodes::Text(0x80000003)), "A breakpoint was encountered. ");
    EXPECT_EQ(QByteArray(CrashCodes::Text(CrashCodes::CppException)), CppText);
    EXPECT_EQ(QByteArray(CrashCodes::Text(CrashCodes::Unknown)), UnknownText);
    EXPECT_EQ(QByteArray(CrashCodes::Text(0x12345678)), UnknownText);
}

// What a minidump holds, read back with the format's own layout.
struct DumpSummary
{
    bool valid = false;
    uint32_t streams = 0;
    uint32_t exceptionCode = 0;
    uint32_t threads = 0;
    uint32_t modules = 0;
    uint32_t stackBytes = 0;
    uint32_t stackNonZero = 0; // bytes of the stack that were read, not filled
    QStringList moduleNames;
};

template <typename T> bool readAt(const QByteArray& file, uint64_t at, T& value)
{
    if (at + sizeof(T) > static_cast<uint64_t>(file.size()))
        return false;
    std::memcpy(&value, file.constData() + at, sizeof(T));
    return true;
}

DumpSummary readDump(const QString& path)
{
    DumpSummary summary;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return summary;
    const QByteArray bytes = file.readAll();
    uint32_t signature = 0, count = 0, directory = 0;
    if (!readAt(bytes, 0, signature) || signature != 0x504d444d || !readAt(bytes, 8, count) ||
        !readAt(bytes, 12, directory))
        return summary;
    summary.streams = count;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t type = 0, size = 0, rva = 0;
        if (!readAt(bytes, directory + i * 12, type) ||
            !readAt(bytes, directory + i * 12 + 4, size) ||
            !readAt(bytes, directory + i * 12 + 8, rva) ||
            uint64_t(rva) + size > uint64_t(bytes.size()))
            return summary; // every stream inside the file
        if (type == 6 && !readAt(bytes, rva + 8, summary.exceptionCode))
            return summary;
        if (type == 3) {
            uint32_t stackSize = 0, stackRva = 0;
            if (!readAt(bytes, rva, summary.threads) || !readAt(bytes, rva + 4 + 32, stackSize) ||
                !readAt(bytes, rva + 4 + 36, stackRva) ||
                uint64_t(stackRva) + stackSize > uint64_t(bytes.size()))
                return summary;
            summary.stackBytes = stackSize;
            for (uint32_t b = 0; b < stackSize; ++b)
                summary.stackNonZero += bytes[stackRva + b] != 0;
        }
        if (type == 4) {
            if (!readAt(bytes, rva, summary.modules))
                return summary;
            for (uint32_t m = 0; m < summary.modules; ++m) {
                uint32_t nameRva = 0, nameBytes = 0;
                if (!readAt(bytes, rva + 4 + m * 108 + 20, nameRva) ||
                    !readAt(bytes, nameRva, nameBytes) ||
                    uint64_t(nameRva) + 4 + nameBytes > uint64_t(bytes.size()))
                    return summary;
                summary.moduleNames << QString::fromUtf16(
                    reinterpret_cast<const char16_t*>(bytes.constData() + nameRva + 4),
                    nameBytes / 2);
            }
        }
    }
    summary.valid = true;
    return summary;
}

struct Outcome
{
    bool crashed = false; // ended by a signal
    int signal = 0;
    int exitCode = 0;
    QByteArray report;
    QByteArray errors; // the child's standard error
    int boxes = 0;
    DumpSummary dump;
};

// A folder with its own copy of the library, a crash box (in the test's
// folder) that records that it was shown, and the child run against them.
class CrashingChild : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(prepare(folder.path())); }

    // boxDelay: seconds the recorded box stays up.
    bool prepare(const QString& where, const char* boxDelay = "0")
    {
        root = where;
        QDir().mkpath(root);
        library = root + "/libVeltrix.so";
        QFile::remove(library);
        if (!QFile::copy(VELTRIX_LIBRARY, library))
            return false;
        box = folder.filePath("box.sh");
        QFile script(box);
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write("#!/bin/sh\nsleep " + QByteArray(boxDelay) + "\necho shown >> '" +
                     QFile::encodeName(boxes()) + "'\n");
        script.close();
        return QFile::setPermissions(box, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // box: the crash box program; none given: the recorder; unset: the
    // variable is not set at all.
    Outcome run(const QString& what, std::optional<QString> boxProgram = std::nullopt,
                bool unset = false)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("TIVANO_CRASHBOX");
        if (!unset)
            environment.insert("TIVANO_CRASHBOX", boxProgram.value_or(box));
        environment.insert("ASAN_OPTIONS", "detect_leaks=0:handle_abort=0");
        child.setProcessEnvironment(environment);
        child.start(CRASH_CHILD, {library, what, root});
        Outcome outcome;
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
            ADD_FAILURE() << what.toStdString() << " hung";
            return outcome;
        }
        outcome.errors = child.readAllStandardError();
        outcome.crashed = child.exitStatus() == QProcess::CrashExit;
        outcome.signal = outcome.crashed ? child.exitCode() : 0;
        outcome.exitCode = outcome.crashed ? 0 : child.exitCode();
        QFile report(root + "/Log/CrashReport.log");
        if (report.open(QIODevice::ReadOnly))
            outcome.report = report.readAll();
        QFile shown(boxes());
        if (shown.open(QIODevice::ReadOnly))
            outcome.boxes = static_cast<int>(shown.readAll().count('\n'));
        outcome.dump = readDump(root + "/Log/CrashReport.mdmp");
        return outcome;
    }

    void clearOutputs()
    {
        QDir(root + "/Log").removeRecursively();
        QFile::remove(boxes());
    }
    QString boxes() const { return folder.filePath("boxes.txt"); }

    // The process ended by the signal; a sanitizer build ends instead with
    // the address sanitizer's report for the faults it handles.
    static void expectDeathBy(const Outcome& outcome, int signal, const QString& what)
    {
        if (SANITIZED && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE) &&
            !outcome.crashed) {
            EXPECT_TRUE(outcome.errors.contains("AddressSanitizer")) << what.toStdString();
            return;
        }
        EXPECT_TRUE(outcome.crashed) << what.toStdString() << " exit " << outcome.exitCode;
        EXPECT_EQ(outcome.signal, signal) << what.toStdString();
    }

    QTemporaryDir folder;
    QString root;
    QString library;
    QString box;
};

TEST_F(CrashingChild, EachCrashLeavesItsLineADumpAndOneBox)
{
    struct Row
    {
        const char* what;
        int signal;
        QByteArray text;
    };
    const Row rows[] = {
        {"null-write", SIGSEGV, AccessText},
        {"divide", SIGFPE,
         "The thread tried to divide an integer value by an integer divisor of zero. "},
        {"ud2", SIGILL, "The thread tried to execute an invalid instruction. "},
        {"int3", SIGTRAP, "A breakpoint was encountered. "},
        {"misaligned", SIGBUS,
         "The thread tried to read or write data that is misaligned on hardware that does not "
         "provide alignment. For example, 16-bit values must be aligned on 2-byte boundaries; "
         "32-bit values on 4-byte boundaries, and so on. "},
        {"truncated-mapping", SIGBUS,
         "The thread tried to access a page that was not present, and the system was unable to "
         "load the page. For example, this exception might occur if a network connection is "
         "lost while running a program over the network. "},
        {"abort", SIGABRT, UnknownText},
        {"throw-main", SIGABRT, CppText},
        {"throw-worker", SIGABRT, CppText},
        {"terminate", SIGABRT, UnknownText},
        {"recurse-main", SIGSEGV, StackText},
        {"recurse-worker", SIGSEGV, StackText},
        {"kill-segv", SIGSEGV, UnknownText},
    };
    for (const Row& row : rows) {
        clearOutputs();
        const Outcome outcome = run(row.what);
        EXPECT_EQ(outcome.report, row.text + "\r\n") << row.what;
        EXPECT_TRUE(outcome.dump.valid) << row.what;
        EXPECT_EQ(outcome.dump.streams, 6u) << row.what;
        EXPECT_EQ(outcome.dump.exceptionCode, static_cast<uint32_t>(row.signal)) << row.what;
        EXPECT_EQ(outcome.dump.threads, 1u) << row.what;
        EXPECT_GT(outcome.dump.stackNonZero, 64u) << row.what << ": the stack was read";
        EXPECT_TRUE(outcome.dump.moduleNames.contains(QFileInfo(CRASH_CHILD).canonicalFilePath()))
            << row.what;
        EXPECT_TRUE(outcome.dump.moduleNames.contains(QFileInfo(library).canonicalFilePath()))
            << row.what;
        EXPECT_EQ(outcome.boxes, 1) << row.what;
        expectDeathBy(outcome, row.signal, row.what);
    }
}

TEST_F(CrashingChild, TwoCrashesInARowLeaveTheLaterDumpAndTwoLines)
{
    run("null-write");
    const Outcome outcome = run("divide");
    EXPECT_EQ(outcome.report, AccessText + "\r\n" +
                                  "The thread tried to divide an integer value by an integer "
                                  "divisor of zero. \r\n");
    EXPECT_EQ(outcome.dump.exceptionCode, static_cast<uint32_t>(SIGFPE));
    EXPECT_EQ(outcome.boxes, 2);
    EXPECT_EQ(QDir(root + "/Log").entryList(QDir::Files).size(), 2) << "one dump, one report";
}

TEST_F(CrashingChild, TwoThreadsCrashingAtOnceWriteOnce)
{
    // The box stays up a while, so the second thread crashes during the report.
    ASSERT_TRUE(prepare(folder.path(), "0.1"));
    for (int i = 0; i < 50; ++i) {
        clearOutputs();
        const Outcome outcome = run("two-threads");
        ASSERT_EQ(outcome.report, AccessText + "\r\n") << "run " << i;
        ASSERT_TRUE(outcome.dump.valid) << "run " << i;
        ASSERT_EQ(outcome.boxes, 1) << "run " << i;
        expectDeathBy(outcome, SIGSEGV, "two-threads");
    }
}

TEST_F(CrashingChild, OutputsThatCannotBeWrittenLeaveTheBoxAndTheDeath)
{
    // "Log" is a file: no folder, no dump, no report.
    {
        QFile blocker(root + "/Log");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Outcome outcome = run("null-write");
    EXPECT_TRUE(outcome.report.isEmpty());
    EXPECT_FALSE(outcome.dump.valid);
    EXPECT_EQ(outcome.boxes, 1);
    expectDeathBy(outcome, SIGSEGV, "no Log folder");
    EXPECT_EQ(QFileInfo(root + "/Log").size(), 0) << "the file in its way is untouched";

    // Library folders whose "Log" fits the 1024-byte buffers but whose files
    // come to their edge: 1023 bytes and the zero fit, 1024 do not.
    const int logName = int(sizeof "/Log/CrashReport.log" - 1); // the dump's is one longer
    for (const int reportLength : {1023, 1024}) {
        QString deep = folder.path() + QStringLiteral("/edge%1").arg(reportLength);
        while (deep.size() + 1 + 60 < reportLength - logName)
            deep += "/" + QString(60, 'd');
        deep += "/" + QString(reportLength - logName - deep.size() - 1, 'e');
        ASSERT_EQ((deep + "/Log/CrashReport.log").size(), reportLength);
        ASSERT_TRUE(prepare(deep));
        clearOutputs();
        EXPECT_EQ(run("loaded").exitCode, 0) << "loading is unaffected";
        outcome = run("null-write");
        const bool reportFits = reportLength == 1023;
        EXPECT_EQ(outcome.report, reportFits ? AccessText + "\r\n" : QByteArray()) << reportLength;
        EXPECT_FALSE(outcome.dump.valid) << "the dump's path is a byte longer";
        EXPECT_EQ(QDir(deep + "/Log").entryList(QDir::Files),
                  reportFits ? QStringList{"CrashReport.log"} : QStringList{})
            << "no file under a name cut short";
        EXPECT_EQ(outcome.boxes, 1) << reportLength;
        expectDeathBy(outcome, SIGSEGV, "long path");
    }
}

TEST_F(CrashingChild, TheBoxIsTheProgramBesideTheLibraryUnlessNamed)
{
    // Unset: "crashbox" beside the library.
    ASSERT_TRUE(QFile::copy(box, root + "/crashbox"));
    Outcome outcome = run("null-write", std::nullopt, true);
    EXPECT_EQ(outcome.boxes, 1);
    // Empty: none.
    clearOutputs();
    outcome = run("null-write", QString());
    EXPECT_EQ(outcome.boxes, 0);
    EXPECT_EQ(outcome.report, AccessText + "\r\n");
    // A program that is not there: no box, the rest as ever.
    clearOutputs();
    outcome = run("null-write", root + "/missing-box");
    EXPECT_EQ(outcome.boxes, 0);
    EXPECT_EQ(outcome.report, AccessText + "\r\n");
    EXPECT_TRUE(outcome.dump.valid);
    expectDeathBy(outcome, SIGSEGV, "missing box");
}

TEST_F(CrashingChild, ADebuggerOpensTheDumpAtTheCrashingFrame)
{
    const QString lldb = QStandardPaths::findExecutable("lldb");
    ASSERT_FALSE(lldb.isEmpty()) << "lldb is installed by scripts/setup.sh";
    struct Row
    {
        const char* what;
        const char* stop;
        const char* frame;
    };
    for (const Row& row : {Row{"null-write", "signal SIGSEGV", "crashByNullWrite"},
                           Row{"throw-worker", "signal SIGABRT", "throwOnWorker"}}) {
        clearOutputs();
        run(row.what);
        QProcess debugger;
        debugger.start(lldb, {"--batch", "-c", root + "/Log/CrashReport.mdmp", "-o", "bt"});
        debugger.closeWriteChannel();
        ASSERT_TRUE(debugger.waitForFinished(120000)) << row.what;
        const QString output =
            QString::fromUtf8(debugger.readAllStandardOutput() + debugger.readAllStandardError());
        EXPECT_TRUE(output.contains(row.stop)) << row.what << "\n" << output.toStdString();
        EXPECT_TRUE(output.contains(row.frame)) << row.what << "\n" << output.toStdString();
    }
}

} // namespace
