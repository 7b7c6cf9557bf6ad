// Loading the library installs crash reporting for the whole process: the
// dump and the report go to "Log/" beside the library, the crash box is the
// "crashbox" program beside it (or the one TIVANO_CRASHBOX names; empty: no
// box). Loading never fails on this account: a folder that cannot be made
// or a path too long for its buffer only switches that output off.

#include "AltSignalStack.h"
#include "CrashHandler.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

constexpr size_t Capacity = CrashHandler::PathCapacity;

// folder + name into a buffer whole; false when it does not fit.
template <size_t Size> bool join(char (&into)[Size], const char* folder, const char* name)
{
    const size_t a = std::strlen(folder);
    const size_t b = std::strlen(name);
    if (a + b + 1 > Size)
        return false;
    std::memcpy(into, folder, a);
    std::memcpy(into + a, name, b + 1);
    return true;
}

__attribute__((constructor)) void installCrashReporting()
{
    // The folder that holds this library, made absolute, with its '/'.
    Dl_info self{};
    char folder[PATH_MAX] = "";
    if (::dladdr(reinterpret_cast<void*>(&installCrashReporting), &self) && self.dli_fname &&
        ::realpath(self.dli_fname, folder)) {
        if (char* slash = std::strrchr(folder, '/'))
            slash[1] = 0;
        else
            folder[0] = 0;
    }

    // The outputs, in buffers of their fixed size: a path that does not fit
    // switches its output off.
    char logFolder[Capacity] = "";
    char dump[Capacity] = "";
    char report[Capacity] = "";
    if (folder[0] && join(logFolder, folder, "Log") &&
        (::mkdir(logFolder, 0755) == 0 || errno == EEXIST)) {
        if (!join(dump, logFolder, "/CrashReport.mdmp"))
            dump[0] = 0;
        if (!join(report, logFolder, "/CrashReport.log"))
            report[0] = 0;
    }

    char box[PATH_MAX] = "";
    if (const char* chosen = std::getenv("TIVANO_CRASHBOX"))
        CrashHandler::SetBoxProgram(chosen);
    else if (folder[0] && join(box, folder, "crashbox"))
        CrashHandler::SetBoxProgram(box);

    UseAltSignalStack(); // the loading thread's
    CrashHandler::InstallCrashHandler(dump, report);
}

} // namespace
