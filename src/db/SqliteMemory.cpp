#include "SqliteMemory.h"

#include <QtGlobal>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

// Every block starts with its size and how it was taken; 16 bytes keep
// the caller's part aligned as malloc's.
struct Header
{
    std::size_t size;
    std::size_t mapped; // bytes mapped, 0 for a block of malloc's
};
static_assert(sizeof(Header) == 16, "the header keeps blocks aligned");

#ifdef Q_OS_LINUX
constexpr std::size_t kLargePage = 2 * 1024 * 1024;
// Below this a block is malloc's: large pages would mostly hold nothing.
constexpr std::size_t kMappedFrom = 1024 * 1024;

std::size_t roundToLargePages(std::size_t bytes)
{
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

// A mapping that starts on a large page, so that all of it can use them.
void *mapLarge(std::size_t bytes)
{
    const std::size_t spare = bytes + kLargePage;
    void *raw = mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~(std::uintptr_t(kLargePage) - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + spare;
    if (end > aligned + bytes)
        munmap(reinterpret_cast<void *>(aligned + bytes), end - aligned - bytes);
    void *block = reinterpret_cast<void *>(aligned);
    // Only advice: without large pages the block is still good.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}
#endif

Header *headerOf(void *p)
{
    return static_cast<Header *>(p) - 1;
}

void *take(int n)
{
    if (n <= 0)
        return nullptr;
    const std::size_t want = std::size_t(n) + sizeof(Header);
    Header *h = nullptr;
#ifdef Q_OS_LINUX
    if (want >= kMappedFrom) {
        const std::size_t mapped = roundToLargePages(want);
        h = static_cast<Header *>(mapLarge(mapped));
        if (!h)
            return nullptr;
        h->mapped = mapped;
    }
#endif
    if (!h) {
        h = static_cast<Header *>(std::malloc(want));
        if (!h)
            return nullptr;
        h->mapped = 0;
    }
    h->size = std::size_t(n);
    return h + 1;
}

void giveBack(void *p)
{
    if (!p)
        return;
    Header *h = headerOf(p);
#ifdef Q_OS_LINUX
    if (h->mapped) {
        munmap(h, h->mapped);
        return;
    }
#endif
    std::free(h);
}

void *resize(void *p, int n)
{
    if (!p)
        return take(n);
    Header *h = headerOf(p);
#ifdef Q_OS_LINUX
    const std::size_t want = std::size_t(n) + sizeof(Header);
    if (h->mapped && want >= kMappedFrom) {
        // Moves the pages themselves rather than copying what they hold.
        const std::size_t mapped = roundToLargePages(want);
        void *moved = mremap(h, h->mapped, mapped, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            return nullptr;
        h = static_cast<Header *>(moved);
        h->mapped = mapped;
        h->size = std::size_t(n);
        return h + 1;
    }
#endif
    void *q = take(n);
    if (!q)
        return nullptr;
    std::memcpy(q, p, std::min(h->size, std::size_t(n)));
    giveBack(p);
    return q;
}

int sizeOf(void *p)
{
    return p ? int(headerOf(p)->size) : 0;
}

int roundUp(int n)
{
    return (n + 7) & ~7;
}

int start(void *)
{
    return SQLITE_OK;
}

void stop(void *)
{
}

bool g_installed = false;

} // namespace

void SqliteMemory::install()
{
    static const bool done = [] {
        static const sqlite3_mem_methods methods = { take, giveBack, resize, sizeOf, roundUp, start, stop, nullptr };
        g_installed = sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
        return true;
    }();
    Q_UNUSED(done)
}

bool SqliteMemory::isInstalled()
{
    return g_installed;
}
