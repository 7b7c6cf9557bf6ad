#pragma once

// The update download service: each task fetches "<address><file>.sha256",
// then "<address><file>" into "<file>.part" in the directory, hashing as it
// writes, and only when the hash matches makes it executable and puts it in
// place of "<file>". Tasks run on threads of their own; their messages reach
// the update window as posted events (size once, progress at most every
// 50 ms and the last, then finished; any failure: result 0 and no
// finished). A stopped task sends nothing more.

#include "IClientEngine.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

class DownloadTask;

class DownloadService final : public QObject, public IDownLoadService
{
public:
    DownloadService();
    ~DownloadService() override;

    int32_t QueryInterface(const TGuid& iid, void** object) override;
    int32_t AddRef() override;
    int32_t Release() override;

    void Reserved3() override {}
    // A task number from 1 on; 0 for a request that names no safe file or no
    // absolute directory (its
    // window gets result 0).
    int32_t StartDownload(TDownloadRequest request) override;
    void StopDownload(int32_t task) override;

    // Main thread: one task's message for its window, dropped when the
    // task was stopped or the window is gone.
    void deliver(int32_t task, uint32_t window, uint32_t message, int64_t value);

private:
    std::atomic<int32_t> m_refCount{0};
    int32_t m_nextTask = 1;
    std::map<int32_t, std::unique_ptr<DownloadTask>> m_tasks;
};
