/*
 * Downloads one file per task over HTTP on a thread of its own, checking it against a SHA-256 text
 * fetched first, and only on a match makes it executable and renames it over the target.
 * DownloadService keeps the tasks by number. Each DownloadTask owns a QThread and a DownloadWorker
 * moved onto it. The worker's messages are queued back to the service, whose deliver posts them to
 * the window as events. Finished or Result erases the task, which joins its thread. Stopping runs
 * the worker's stop on its own thread and waits for it, then withdraws the window's pending
 * events, so nothing more arrives.
 */
#include "DownloadService.h"

#include "AltSignalStack.h"
#include "Digest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

// Used as each request's transfer timeout: a reply gives up after 5000 ms without data, however
// long the whole file takes.
constexpr int SilenceMs = 5000;
// The least gap between two Progress messages while data arrives.
constexpr int ProgressEveryMs = 50;
// The size of each fixed text field of TDownloadRequest; field() never reads past it.
constexpr size_t FieldSize = 256;

// A field of the request: its text up to the zero, or nothing without one.
std::optional<QString> field(const char (&text)[FieldSize])
{
    // The search stays within the 256 bytes, so a field with no zero byte is refused rather than
    // read beyond its end.
    const void* end = std::memchr(text, 0, FieldSize);
    if (!end)
        return std::nullopt;
    // Only the bytes before the zero are decoded. For example, "app\0junk" gives "app".
    return QString::fromLocal8Bit(text, static_cast<const char*>(end) - text);
}

// A file name that stays in its directory.
bool plainFileName(const QString& name)
{
    // Any "..", even inside a name such as "a..b", and either kind of separator is refused.
    // "client" passes, while "", ".", "../x" and "sub\x" fail.
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1String("..")) &&
           !name.contains(u'/') && !name.contains(u'\\');
}

// Makes a rename in the directory durable; best effort, as the file is in
// place already.
void syncDirectory(const QString& directory)
{
    // O_DIRECTORY makes the open fail on anything but a directory. A failed open or fsync is
    // ignored.
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A window id that no longer names a widget posts nothing. The event is handed to Qt's queue.
void post(uint32_t window, uint32_t message, int64_t value)
{
    if (QWidget* target = QWidget::find(static_cast<WId>(window)))
        QCoreApplication::postEvent(target, new TWindowMessageEvent(message, value));
}

// Takes back the messages posted to the window and not yet handled.
void withdraw(uint32_t window)
{
    // Only events of TWindowMessageEvent's type for that widget are removed.
    if (QWidget* target = QWidget::find(static_cast<WId>(window)))
        QCoreApplication::removePostedEvents(target, TWindowMessageEvent::EventType);
}

} // namespace

// One download on its own thread: the hash, then the file into its ".part".
class DownloadWorker : public QObject
{
    Q_OBJECT

public:
    // The file name is percent-encoded and appended as it stands, so the address must already end
    // where a name begins: "my app" becomes "<address>my%20app". The ".part" file sits in the
    // target's own directory, so the final rename stays within it.
    DownloadWorker(const QString& address, QString file, QString directory)
        : m_address(address + QString::fromLatin1(QUrl::toPercentEncoding(file))),
          m_directory(std::move(directory)), m_target(QDir(m_directory).filePath(file)),
          m_partPath(m_target + QStringLiteral(".part"))
    {
    }

    // Worker thread.
    void run()
    {
        UseAltSignalStack(); // for the rest of the thread's life
        // Created in run, which is invoked on the worker thread, and parented to the worker, so
        // the manager and its replies belong to that thread and go with the worker.
        m_network = new QNetworkAccessManager(this);
        m_reply = get(m_address + QStringLiteral(".sha256"));
        connect(m_reply, &QNetworkReply::finished, this, &DownloadWorker::hashFetched);
    }

    // Worker thread: ends the task without a word; its partial file goes.
    void stop()
    {
        // Set first, so that any later fail or fileFetched on this task returns at once.
        m_over = true;
        // Drops the current reply, whether it is the hash or the file.
        dropReply();
        // Until the hash is known there is no ".part" file to remove.
        if (m_part) {
            m_part->close();
            QFile::remove(m_partPath);
        }
    }

signals:
    void message(quint32 number, qint64 value);

private:
    QNetworkReply* get(const QString& address)
    {
        QNetworkRequest request{QUrl(address)};
        request.setTransferTimeout(SilenceMs); // silence, not the whole transfer
        return m_network->get(request);
    }

    // Does nothing when no reply is pending.
    void dropReply()
    {
        if (!m_reply)
            return;
        // Disconnects before abort, so the finished signal that abort raises never reaches
        // hashFetched or fileFetched.
        m_reply->disconnect(this);
        m_reply->abort();
        // deleteLater, because this can run from within one of the reply's own signals.
        m_reply->deleteLater();
        m_reply = nullptr;
    }

    // Accepts "<64 hex digits>" alone or followed by a space or newline, for example "<64 hex>
    // client\n". Upper-case digits are lowered. Any network error, a short text, a non-hex
    // character or anything else after the 64th digit fails the task.
    void hashFetched()
    {
        const bool ok = m_reply->error() == QNetworkReply::NoError;
        const QByteArray text = m_reply->readAll();
        m_reply->deleteLater();
        m_reply = nullptr;
        // "<64 hex digits>  <name>"
        m_expected = text.left(64).toLower();
        const bool wellFormed =
            m_expected.size() == 64 &&
            std::all_of(m_expected.begin(), m_expected.end(),
                        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }) &&
            (text.size() == 64 || text[64] == ' ' || text[64] == '\n');
        if (!ok || !wellFormed)
            return fail();
        // A stale ".part" goes; the new one is created afresh, never through
        // a link that points elsewhere.
        QFile::remove(m_partPath);
        m_part = new QFile(m_partPath, this);
        // NewOnly fails if the path exists again after the removal, so the task never writes into
        // a file it did not create.
        if (!m_part->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail();
        // Starts the second request, for the file itself.
        m_reply = get(m_address);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &DownloadWorker::sizeKnown);
        connect(m_reply, &QNetworkReply::readyRead, this, &DownloadWorker::received);
        connect(m_reply, &QNetworkReply::finished, this, &DownloadWorker::fileFetched);
        // The first Progress can come no sooner than 50 ms after the file request starts.
        m_sinceProgress.start();
    }

    void sizeKnown()
    {
        // This can run more than once. m_sizeSent keeps it to one Size message, and only a 200
        // response with a Content-Length sends one.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_sizeSent || !length.isValid() || status != 200)
            return;
        m_sizeSent = true;
        emit message(DownloadMessage::Size, length.toLongLong());
    }

    void received()
    {
        // Each chunk is written before it is hashed and counted. A short write fails the task.
        // With chunks at 10, 30 and 55 ms, Progress goes out only at 55 ms, and the timer restarts
        // from there.
        const QByteArray bytes = m_reply->readAll();
        if (m_part->write(bytes) != bytes.size())
            return fail();
        m_hash.addData(bytes);
        m_received += bytes.size();
        if (m_sinceProgress.elapsed() >= ProgressEveryMs) {
            m_sinceProgress.restart();
            emit message(DownloadMessage::Progress, m_received);
        }
    }

    // Runs once the reply ends, with or without an error.
    void fileFetched()
    {
        // Returns if the task has already ended, whether stopped or failed.
        if (m_over)
            return;
        const bool ok = m_reply->error() == QNetworkReply::NoError;
        if (ok)
            received(); // what is left in the reply
        // The last received() can fail, and then stop() has already dropped and nulled m_reply.
        if (m_over)
            return;
        m_reply->deleteLater();
        m_reply = nullptr;
        // The running hash is compared with the lowered expected text.
        if (!ok || m_hash.hexResult() != m_expected)
            return fail();
        // The final Progress always carries the full count, whatever the 50 ms throttle did.
        emit message(DownloadMessage::Progress, m_received);
        // On disk before it takes the program's place.
        if (!m_part->flush() || ::fsync(m_part->handle()) != 0)
            return fail();
        m_part->close();
        // Equivalent to mode 0755: the owner reads, writes and executes, and everyone else reads
        // and executes.
        const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner |
                                              QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther;
        // POSIX rename replaces the target in one step, so a reader sees the old file or the new
        // one, never a partial file.
        if (!QFile::setPermissions(m_partPath, executable) ||
            std::rename(QFile::encodeName(m_partPath).constData(),
                        QFile::encodeName(m_target).constData()) != 0)
            return fail();
        syncDirectory(m_directory);
        // The task is marked over, so no later call can send Result after Finished.
        m_over = true;
        emit message(DownloadMessage::Finished, 0);
    }

    // Acts only once per task: it removes the partial file through stop, then reports Result 0 and
    // never Finished.
    void fail()
    {
        if (m_over)
            return;
        stop();
        emit message(DownloadMessage::Result, 0);
    }

    const QString m_address; // of the file itself
    const QString m_directory;
    const QString m_target;
    const QString m_partPath;
    // Owned by the worker as its QObject parent.
    QFile* m_part = nullptr; // made on the worker's thread, once the hash is known
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr;
    // 64 lowercase hex digits, once hashFetched has accepted them.
    QByteArray m_expected;
    Sha256 m_hash;
    // Bytes written to the ".part" file so far, which is the value Progress reports.
    qint64 m_received = 0;
    QElapsedTimer m_sinceProgress;
    bool m_sizeSent = false;
    bool m_over = false;
};

// A worker and its thread, joined when the task goes.
class DownloadTask
{
public:
    // The worker is moved before the thread starts, and run is invoked queued, so it runs on the
    // new thread. Deletion of the worker is tied to the thread's finished. The lambda holds the
    // service by reference and is queued to the service's thread.
    DownloadTask(DownloadService& service, int32_t number, uint32_t window, const QString& address,
                 const QString& file, const QString& directory)
        : m_window(window), m_worker(new DownloadWorker(address, file, directory))
    {
        m_worker->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        QObject::connect(
            m_worker, &DownloadWorker::message, &service,
            [&service, number, window](quint32 message, qint64 value) {
                service.deliver(number, window, message, value);
            },
            Qt::QueuedConnection);
        m_thread.start();
        QMetaObject::invokeMethod(m_worker, &DownloadWorker::run, Qt::QueuedConnection);
    }
    // Quits the worker's event loop and joins the thread. Destroying a task therefore blocks until
    // the worker returns to its loop.
    ~DownloadTask()
    {
        m_thread.quit();
        m_thread.wait();
    }
    DownloadTask(const DownloadTask&) = delete;
    DownloadTask& operator=(const DownloadTask&) = delete;

    // Main thread: the worker ends and the window gets nothing more.
    void stop()
    {
        // The caller waits until the worker's stop has run on its thread, so this must not be
        // called from the worker thread. Messages already queued to the service are dropped by
        // deliver once the task is erased.
        QMetaObject::invokeMethod(m_worker, &DownloadWorker::stop, Qt::BlockingQueuedConnection);
        // Removes window events already posted, including those from this task.
        withdraw(m_window);
    }

private:
    const uint32_t m_window;
    QThread m_thread;
    DownloadWorker* m_worker;
};

DownloadService::DownloadService() = default;

// Every task is stopped before the map is cleared, so no window receives events after the service
// is gone.
DownloadService::~DownloadService()
{
    for (auto& [number, task] : m_tasks)
        task->stop();
    m_tasks.clear(); // joins every thread
}

int32_t DownloadService::QueryInterface(const TGuid& iid, void** object)
{
    if (!object)
        return ComResult::Pointer;
    // The one object answers for both IUnknown and IDownLoadService, and each successful query
    // adds a reference.
    if (iid == IUnknown::IID || iid == IDownLoadService::IID) {
        *object = static_cast<IDownLoadService*>(this);
        AddRef();
        return ComResult::Ok;
    }
    *object = nullptr;
    return ComResult::NoInterface;
}

int32_t DownloadService::AddRef()
{
    return ++m_refCount;
}

// The object deletes itself when the count reaches zero, so the caller must not touch it after its
// last Release.
int32_t DownloadService::Release()
{
    const int32_t count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

// On bad input the window still hears of it: it gets Result 0, and the call returns 0. Task
// numbers start at 1, so 0 never names a task.
int32_t DownloadService::StartDownload(TDownloadRequest request)
{
    const std::optional<QString> file = field(request.FileName);
    const std::optional<QString> directory = field(request.Directory);
    const std::optional<QString> address = field(request.Address);
    if (!file || !directory || !address || !plainFileName(*file) ||
        !QDir::isAbsolutePath(*directory) || address->isEmpty()) {
        post(request.Window, DownloadMessage::Result, 0);
        return 0;
    }
    const int32_t number = m_nextTask++;
    // The task's constructor already starts its thread and the download.
    m_tasks.emplace(number, std::make_unique<DownloadTask>(*this, number, request.Window, *address,
                                                           *file, *directory));
    return number;
}

// An unknown number, or one whose task already ended, is ignored.
void DownloadService::StopDownload(int32_t task)
{
    const auto found = m_tasks.find(task);
    if (found == m_tasks.end())
        return;
    found->second->stop();
    m_tasks.erase(found);
}

// Runs queued on the service's thread. A message for a task that is no longer in the map is
// dropped.
void DownloadService::deliver(int32_t task, uint32_t window, uint32_t message, int64_t value)
{
    if (!m_tasks.count(task))
        return; // stopped: nothing more
    post(window, message, value);
    // Either final message ends the task, and erasing it joins its thread.
    if (message == DownloadMessage::Finished || message == DownloadMessage::Result)
        m_tasks.erase(task);
}

#include "DownloadService.moc"
