#include "Minidump.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Minidump {

namespace {

// The file format's records, little-endian and packed as the format lays
// them out.
#pragma pack(push, 4)
struct Location
{
    uint32_t size;
    uint32_t rva;
};
struct MemoryDescriptor
{
    uint64_t start;
    Location memory;
};
struct Header
{
    uint32_t signature;
    uint32_t version;
    uint32_t streamCount;
    uint32_t directoryRva;
    uint32_t checksum;
    uint32_t timeDateStamp;
    uint64_t flags;
};
struct Directory
{
    uint32_t type;
    Location location;
};
struct SystemInfo
{
    uint16_t architecture;
    uint16_t level;
    uint16_t revision;
    uint8_t processors;
    uint8_t productType;
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t platform;
    uint32_t csdVersionRva;
    uint16_t suiteMask;
    uint16_t reserved;
    uint32_t cpu[6];
};
struct Thread
{
    uint32_t id;
    uint32_t suspendCount;
    uint32_t priorityClass;
    uint32_t priority;
    uint64_t teb;
    MemoryDescriptor stack;
    Location context;
};
struct ExceptionStream
{
    uint32_t thread;
    uint32_t alignment;
    uint32_t code;
    uint32_t flags;
    uint64_t record;
    uint64_t address;
    uint32_t parameterCount;
    uint32_t unused;
    uint64_t parameters[15];
    Location context;
};
struct Module
{
    uint64_t base;
    uint32_t size;
    uint32_t checksum;
    uint32_t timeDateStamp;
    uint32_t nameRva;
    uint32_t version[13];
    Location codeView;
    Location misc;
    uint64_t reserved0;
    uint64_t reserved1;
};
struct MiscInfo
{
    uint32_t size;
    uint32_t flags;
    uint32_t processId;
    uint32_t createTime;
    uint32_t userTime;
    uint32_t kernelTime;
};
// The AMD64 thread context.
struct Context
{
    uint64_t home[6];
    uint32_t flags;
    uint32_t mxcsr;
    uint16_t cs, ds, es, fs, gs, ss;
    uint32_t eflags;
    uint64_t dr[6];
    uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi;
    uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    uint64_t rip;
    uint8_t floatSave[512];
    uint8_t vectors[26 * 16];
    uint64_t vectorControl;
    uint64_t debugControl;
    uint64_t lastBranchTo, lastBranchFrom, lastExceptionTo, lastExceptionFrom;
};
#pragma pack(pop)

static_assert(sizeof(Header) == 32);
static_assert(sizeof(Directory) == 12);
static_assert(sizeof(SystemInfo) == 56);
static_assert(sizeof(Thread) == 48);
static_assert(sizeof(ExceptionStream) == 168);
static_assert(sizeof(Module) == 108);
static_assert(sizeof(MiscInfo) == 24);
static_assert(sizeof(Context) == 1232);
static_assert(offsetof(Context, rip) == 248);

enum StreamType : uint32_t
{
    ThreadList = 3,
    ModuleList = 4,
    MemoryList = 5,
    Exception = 6,
    System = 7,
    Misc = 15,
};

constexpr uint32_t ContextAmd64 = 0x00100000 | 1 | 2 | 4; // control, integer, segments
constexpr uint32_t StreamCount = 6;
constexpr uint64_t StackBelow = 128; // the red zone under the stack pointer
constexpr uint64_t StackMost = 512 * 1024;
constexpr uint32_t CodeViewElf = 0x4270454c; // "BpEL": a GNU build id follows
constexpr size_t PathMost = 1024;
constexpr uint32_t SpareModules = 8;

// Where everything of fixed size goes.
constexpr uint32_t HeaderAt = 0;
constexpr uint32_t DirectoryAt = HeaderAt + sizeof(Header);
constexpr uint32_t SystemAt = DirectoryAt + StreamCount * sizeof(Directory);
constexpr uint32_t VersionStringAt = SystemAt + sizeof(SystemInfo); // an empty string
constexpr uint32_t MiscAt = VersionStringAt + 8;
constexpr uint32_t ExceptionAt = MiscAt + sizeof(MiscInfo);
constexpr uint32_t ContextAt = ExceptionAt + sizeof(ExceptionStream);
constexpr uint32_t ThreadListAt = ContextAt + sizeof(Context);
constexpr uint32_t MemoryListAt = ThreadListAt + 4 + sizeof(Thread);
constexpr uint32_t ModuleListAt = MemoryListAt + 4 + sizeof(MemoryDescriptor);

bool writeAt(int fd, uint32_t at, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, bytes, size, at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
        at += static_cast<uint32_t>(written);
    }
    return true;
}

// Copies memory of this process without faulting: false when any of it is
// not readable.
bool readMemory(uint64_t address, void* into, size_t size)
{
    iovec local{into, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// One line of /proc/self/maps.
struct Mapping
{
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t offset = 0;
    uint64_t inode = 0;
    bool readable = false;
    bool executable = false;
    const char* path = ""; // valid during the callback only
};

uint64_t hexAt(const char*& p)
{
    uint64_t value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            value = value * 16 + static_cast<uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + static_cast<uint64_t>(c - 'a' + 10);
        else
            return value;
    }
}

uint64_t decimalAt(const char*& p)
{
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    return value;
}

// "start-end perms offset dev inode   path"
bool parseLine(const char* line, Mapping& m)
{
    const char* p = line;
    m.start = hexAt(p);
    if (*p++ != '-')
        return false;
    m.end = hexAt(p);
    if (*p++ != ' ' || !p[0] || !p[1] || !p[2])
        return false;
    m.readable = p[0] == 'r';
    m.executable = p[2] == 'x';
    p += 4;
    if (*p++ != ' ')
        return false;
    m.offset = hexAt(p);
    if (*p++ != ' ')
        return false;
    while (*p && *p != ' ')
        ++p; // the device
    if (*p++ != ' ')
        return false;
    m.inode = decimalAt(p);
    while (*p == ' ')
        ++p;
    m.path = p;
    return true;
}

// Calls visit(mapping, context) for each line of /proc/self/maps, read in
// chunks into a buffer of the caller's; false when the file cannot be read.
template <typename Visit> bool forEachMapping(char* buffer, size_t capacity, Visit&& visit)
{
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t held = 0;
    bool skipping = false; // a line longer than the buffer: its rest is dropped
    for (;;) {
        const ssize_t got = ::read(fd, buffer + held, capacity - 1 - held);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        held += static_cast<size_t>(got);
        size_t from = 0;
        for (size_t i = 0; i < held; ++i) {
            if (buffer[i] != '\n')
                continue;
            buffer[i] = 0;
            Mapping m;
            if (!skipping && parseLine(buffer + from, m))
                visit(m);
            skipping = false;
            from = i + 1;
        }
        if (from == 0 && held == capacity - 1) {
            held = 0; // no line end in a full buffer
            skipping = true;
            continue;
        }
        std::memmove(buffer, buffer + from, held - from);
        held -= from;
    }
    ::close(fd);
    return true;
}

// The GNU build id of the ELF file whose first page is mapped at base: its
// program headers in one read, then each note segment in one read.
size_t buildId(uint64_t base, uint8_t* id, size_t capacity)
{
    Elf64_Ehdr header;
    Elf64_Phdr segments[64];
    if (!readMemory(base, &header, sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr) ||
        header.e_phnum > 64 ||
        !readMemory(base + header.e_phoff, segments, header.e_phnum * sizeof(Elf64_Phdr)))
        return 0;
    // The load bias: where the segment at file offset 0 sits against its address.
    uint64_t bias = base;
    for (int i = 0; i < header.e_phnum; ++i) {
        if (segments[i].p_type == PT_LOAD && segments[i].p_offset == 0) {
            bias = base - segments[i].p_vaddr;
            break;
        }
    }
    alignas(4) uint8_t notes[1024];
    for (int i = 0; i < header.e_phnum; ++i) {
        const Elf64_Phdr& segment = segments[i];
        if (segment.p_type != PT_NOTE || segment.p_memsz > sizeof notes ||
            !readMemory(bias + segment.p_vaddr, notes, segment.p_memsz))
            continue;
        for (size_t at = 0; at + sizeof(Elf64_Nhdr) <= segment.p_memsz;) {
            Elf64_Nhdr note;
            std::memcpy(&note, notes + at, sizeof note);
            const size_t name = at + sizeof note;
            const size_t desc = name + ((note.n_namesz + 3) & ~3u);
            if (desc + note.n_descsz > segment.p_memsz)
                break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(notes + name, "GNU", 4) == 0 && note.n_descsz <= capacity) {
                std::memcpy(id, notes + desc, note.n_descsz);
                return note.n_descsz;
            }
            at = desc + ((note.n_descsz + 3) & ~3u);
        }
    }
    return 0;
}

// UTF-8 into UTF-16, a byte that is no part of UTF-8 standing for itself;
// the count of units written, at most capacity.
size_t utf16(const char* text, size_t length, char16_t* into, size_t capacity)
{
    size_t count = 0;
    for (size_t i = 0; i < length && count < capacity;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t extra = lead >= 0xF8   ? 0
                             : lead >= 0xF0 ? 3
                             : lead >= 0xE0 ? 2
                             : lead >= 0xC0 ? 1
                                            : 0;
        uint32_t point = extra == 3 ? lead & 0x07u : extra == 2 ? lead & 0x0Fu : lead & 0x1Fu;
        bool valid = extra > 0;
        for (size_t k = 1; valid && k <= extra; ++k) {
            const auto next = i + k < length ? static_cast<unsigned char>(text[i + k]) : 0;
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3Fu);
        }
        if (!valid) {
            into[count++] = lead; // ASCII, or a stray byte
            ++i;
            continue;
        }
        i += extra + 1;
        if (point >= 0x10000) {
            if (count + 2 > capacity)
                break;
            point -= 0x10000;
            into[count++] = static_cast<char16_t>(0xD800 + (point >> 10));
            into[count++] = static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        } else {
            into[count++] = static_cast<char16_t>(point);
        }
    }
    return count;
}

// Module list writing, one file's mappings at a time: consecutive lines of
// the same file, from its offset 0 on, make one module, kept when any of
// them is executable.
struct ModuleWriter
{
    explicit ModuleWriter(int file) : fd(file) {}

    int fd;
    uint32_t count = 0;   // modules written
    uint32_t arrayAt = 0; // where the module records go (count known from a first pass)
    uint32_t extraAt = 0; // where names and build ids go, after the records
    bool ok = true;

    bool open = false;
    uint64_t inode = 0;
    uint64_t base = 0;
    uint64_t end = 0;
    bool fromStart = false; // its first mapping holds the file's start (the ELF header)
    bool executable = false;
    char path[PathMost] = {};
    size_t pathLength = 0;
    char16_t wide[PathMost + 1] = {};

    void take(const Mapping& m)
    {
        const bool isFile = m.inode != 0 && m.path[0] == '/';
        // The same file again further on, unless it starts over at offset 0
        // (mapped once more).
        if (open && isFile && m.inode == inode && m.offset != 0 &&
            std::strncmp(m.path, path, PathMost) == 0 && m.start >= end) {
            end = m.end;
            executable |= m.executable;
            return;
        }
        flush();
        if (!isFile)
            return;
        open = true;
        inode = m.inode;
        fromStart = m.offset == 0;
        base = m.start - (m.offset <= m.start ? m.offset : 0);
        end = m.end;
        executable = m.executable;
        pathLength = ::strnlen(m.path, PathMost - 1);
        // A file replaced since it was mapped is named with " (deleted)".
        const char Deleted[] = " (deleted)";
        const size_t deletedLength = sizeof Deleted - 1;
        if (pathLength > deletedLength &&
            std::memcmp(m.path + pathLength - deletedLength, Deleted, deletedLength) == 0)
            pathLength -= deletedLength;
        std::memcpy(path, m.path, pathLength);
        path[pathLength] = 0;
    }

    void flush()
    {
        if (!open)
            return;
        open = false;
        if (!executable)
            return;
        if (arrayAt == 0) { // the counting pass
            ++count;
            return;
        }
        Module module{};
        module.base = base;
        module.size = static_cast<uint32_t>(end - base);
        // The name: a length in bytes, then UTF-16 and a terminating zero.
        module.nameRva = extraAt;
        const size_t units = utf16(path, pathLength, wide, PathMost);
        const uint32_t nameBytes = static_cast<uint32_t>(units * 2);
        wide[units] = 0;
        ok &= writeAt(fd, extraAt, &nameBytes, 4);
        ok &= writeAt(fd, extraAt + 4, wide, nameBytes + 2);
        extraAt = (extraAt + 4 + nameBytes + 2 + 3) & ~3u;
        uint8_t id[64];
        const size_t idLength = fromStart ? buildId(base, id, sizeof id) : 0;
        if (idLength > 0) {
            module.codeView = {static_cast<uint32_t>(4 + idLength), extraAt};
            ok &= writeAt(fd, extraAt, &CodeViewElf, 4);
            ok &= writeAt(fd, extraAt + 4, id, idLength);
            extraAt = (extraAt + 4 + static_cast<uint32_t>(idLength) + 3) & ~3u;
        }
        ok &= writeAt(fd, arrayAt + count * sizeof(Module), &module, sizeof module);
        ++count;
    }
};

// The chunk buffer for /proc/self/maps and for copying the stack.
char scratch[16384];

} // namespace

bool Write(int fd, const Crash& crash)
{
    const mcontext_t& registers = crash.context->uc_mcontext;
    const uint64_t sp = static_cast<uint64_t>(registers.gregs[REG_RSP]);

    // The stack: from below the stack pointer to its mapping's end. A thread
    // that ran out of stack has its pointer in the guard below the stack (or
    // under it): then the readable mapping just above is its stack. Also the
    // number of modules, for where their names go.
    uint64_t stackStart = sp >= StackBelow ? sp - StackBelow : 0;
    uint64_t stackEnd = sp;
    bool found = false;
    ModuleWriter modules(fd);
    forEachMapping(scratch, sizeof scratch, [&](const Mapping& m) {
        if (!found && m.readable && m.end > sp) {
            found = true;
            stackEnd = m.end;
            if (m.start > stackStart)
                stackStart = m.start;
        }
        modules.take(m);
    });
    modules.flush();
    if (stackEnd - stackStart > StackMost)
        stackEnd = stackStart + StackMost;
    // Room for a few modules loaded between the two passes.
    const uint32_t moduleCount = modules.count + SpareModules;
    const uint32_t modulesSize = 4 + moduleCount * static_cast<uint32_t>(sizeof(Module));
    const uint32_t stackSize = static_cast<uint32_t>(stackEnd - stackStart);
    const uint32_t stackAt = (ModuleListAt + modulesSize + 15) & ~15u;

    bool ok = true;
    Header header{};
    header.signature = 0x504d444d; // "MDMP"
    header.version = 0xa793;
    header.streamCount = StreamCount;
    header.directoryRva = DirectoryAt;
    ok &= writeAt(fd, HeaderAt, &header, sizeof header);

    SystemInfo system{};
    system.architecture = 9; // AMD64
    system.processors = static_cast<uint8_t>(crash.processors > 255 ? 255 : crash.processors);
    system.platform = 0x8201; // Linux
    system.csdVersionRva = VersionStringAt;
    ok &= writeAt(fd, SystemAt, &system, sizeof system);
    const uint8_t emptyString[8] = {};
    ok &= writeAt(fd, VersionStringAt, emptyString, sizeof emptyString);

    MiscInfo misc{};
    misc.size = sizeof misc;
    misc.flags = 1; // the process id is set
    misc.processId = static_cast<uint32_t>(::getpid());
    ok &= writeAt(fd, MiscAt, &misc, sizeof misc);

    ExceptionStream exception{};
    exception.thread = static_cast<uint32_t>(crash.thread);
    exception.code = static_cast<uint32_t>(crash.signal); // a debugger reads the signal here
    exception.flags = static_cast<uint32_t>(crash.code);
    exception.address = crash.faultAddress;
    exception.context = {sizeof(Context), ContextAt};
    ok &= writeAt(fd, ExceptionAt, &exception, sizeof exception);

    Context context{};
    context.flags = ContextAmd64;
    const greg_t* g = registers.gregs;
    context.rax = static_cast<uint64_t>(g[REG_RAX]);
    context.rcx = static_cast<uint64_t>(g[REG_RCX]);
    context.rdx = static_cast<uint64_t>(g[REG_RDX]);
    context.rbx = static_cast<uint64_t>(g[REG_RBX]);
    context.rsp = sp;
    context.rbp = static_cast<uint64_t>(g[REG_RBP]);
    context.rsi = static_cast<uint64_t>(g[REG_RSI]);
    context.rdi = static_cast<uint64_t>(g[REG_RDI]);
    context.r8 = static_cast<uint64_t>(g[REG_R8]);
    context.r9 = static_cast<uint64_t>(g[REG_R9]);
    context.r10 = static_cast<uint64_t>(g[REG_R10]);
    context.r11 = static_cast<uint64_t>(g[REG_R11]);
    context.r12 = static_cast<uint64_t>(g[REG_R12]);
    context.r13 = static_cast<uint64_t>(g[REG_R13]);
    context.r14 = static_cast<uint64_t>(g[REG_R14]);
    context.r15 = static_cast<uint64_t>(g[REG_R15]);
    context.rip = static_cast<uint64_t>(g[REG_RIP]);
    context.eflags = static_cast<uint32_t>(g[REG_EFL]);
    const auto segments = static_cast<uint64_t>(g[REG_CSGSFS]); // cs, gs, fs, ss
    context.cs = static_cast<uint16_t>(segments);
    context.gs = static_cast<uint16_t>(segments >> 16);
    context.fs = static_cast<uint16_t>(segments >> 32);
    context.ss = static_cast<uint16_t>(segments >> 48);
    if (registers.fpregs) {
        std::memcpy(context.floatSave, registers.fpregs, sizeof context.floatSave);
        context.mxcsr = registers.fpregs->mxcsr;
    }
    ok &= writeAt(fd, ContextAt, &context, sizeof context);

    const uint32_t one = 1;
    Thread thread{};
    thread.id = static_cast<uint32_t>(crash.thread);
    thread.stack = {stackStart, {stackSize, stackAt}};
    thread.context = {sizeof(Context), ContextAt};
    ok &= writeAt(fd, ThreadListAt, &one, 4);
    ok &= writeAt(fd, ThreadListAt + 4, &thread, sizeof thread);

    const MemoryDescriptor stack = {stackStart, {stackSize, stackAt}};
    ok &= writeAt(fd, MemoryListAt, &one, 4);
    ok &= writeAt(fd, MemoryListAt + 4, &stack, sizeof stack);

    // The stack's bytes, page by page; a page that cannot be read is zeros.
    for (uint32_t done = 0; done < stackSize;) {
        const uint64_t pageEnd = ((stackStart + done) | 4095) + 1;
        const uint32_t n = static_cast<uint32_t>(pageEnd - (stackStart + done) < stackSize - done
                                                     ? pageEnd - (stackStart + done)
                                                     : stackSize - done);
        if (!readMemory(stackStart + done, scratch, n))
            std::memset(scratch, 0, n);
        ok &= writeAt(fd, stackAt + done, scratch, n);
        done += n;
    }

    // The modules, with their names and build ids after the stack.
    ModuleWriter written(fd);
    written.arrayAt = ModuleListAt + 4;
    written.extraAt = stackAt + ((stackSize + 15) & ~15u);
    forEachMapping(scratch, sizeof scratch, [&](const Mapping& m) {
        if (written.count < moduleCount)
            written.take(m);
    });
    if (written.count < moduleCount)
        written.flush();
    // A module that came or went between the passes: the list says what was written.
    ok &= writeAt(fd, ModuleListAt, &written.count, 4);
    ok &= written.ok;

    const Directory directory[StreamCount] = {
        {System, {sizeof(SystemInfo), SystemAt}},
        {Misc, {sizeof(MiscInfo), MiscAt}},
        {Exception, {sizeof(ExceptionStream), ExceptionAt}},
        {ThreadList, {4 + sizeof(Thread), ThreadListAt}},
        {MemoryList, {4 + sizeof(MemoryDescriptor), MemoryListAt}},
        {ModuleList, {4 + written.count * static_cast<uint32_t>(sizeof(Module)), ModuleListAt}},
    };
    ok &= writeAt(fd, DirectoryAt, directory, sizeof directory);
    return ok;
}

} // namespace Minidump
