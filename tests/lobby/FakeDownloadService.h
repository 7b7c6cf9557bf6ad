#pragma once

// A download service that records what it is asked and posts nothing by
// itself (a test posts what a real one would), handed out by a plain factory
// function as the engine library's export is; and a capture of the debug
// lines a piece of code writes.

#include "IClientEngine.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class FakeDownloadService final : public IDownLoadService
{
public:
    int32_t QueryInterface(const TGuid&, void** object) override
    {
        *object = nullptr;
        return ComResult::NoInterface;
    }
    int32_t AddRef() override { return ++references; }
    int32_t Release() override { return --references; }
    void Reserved3() override {}
    int32_t StartDownload(TDownloadRequest request) override
    {
        requests.push_back(request);
        return TaskNumber;
    }
    void StopDownload(int32_t task) override { stopped.push_back(task); }

    static constexpr int32_t TaskNumber = 7;
    int references = 0;
    std::vector<TDownloadRequest> requests;
    std::vector<int32_t> stopped;
};

// The fake the factory hands out; reset() before each use.
inline FakeDownloadService& fakeDownloadService()
{
    static FakeDownloadService service;
    return service;
}

inline void resetFakeDownloadService()
{
    fakeDownloadService() = FakeDownloadService();
}

inline int32_t giveFakeDownloadService(IDownLoadService** service)
{
    fakeDownloadService().AddRef();
    *service = &fakeDownloadService();
    return ComResult::Ok;
}

inline int32_t giveNoDownloadService(IDownLoadService** service)
{
    *service = nullptr;
    return ComResult::NotImplemented;
}

// What work writes to the debug log, with a "Debug.txt" in the current
// directory while it runs.
inline std::string debugLinesOf(const std::function<void()>& work)
{
    const QString previous = QDir::currentPath();
    const QString folder = TestSupport::appDir() + "download-debug";
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    QFile marker(folder + "/Debug.txt");
    EXPECT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ::testing::internal::CaptureStdout();
    work();
    const std::string output = ::testing::internal::GetCapturedStdout();
    QFile::remove(folder + "/Debug.txt");
    QDir::setCurrent(previous);
    return output;
}
