/*
 * Replaces the program's global operator new and delete, and pthread_mutex_lock where the build
 * allows it, with versions that count a call before doing the real work. A call counts only while
 * the global switch is on and its thread is watched, either through a thread-local mark or because
 * the simulator is delivering on it. The wrapping backend sets that mark by putting its own
 * callback in front of each input's message handler. start() clears the shared atomic counters and
 * opens the counting window; stop() closes it and returns the totals.
 */
#include "tests/devices/midi_thread_probe.h"

#include "sim/sim_system.h"

#include <atomic>
#include <cstdlib>
#include <new>
#if defined(_WIN32)
#include <malloc.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// The test is nested because a preprocessor without __has_feature could not parse the call. The
// __SANITIZE_ macros below cover compilers that announce sanitizers that way; if both apply, the
// two identical definitions do not clash.
#define NORVA_PROBE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NORVA_PROBE_SANITIZED 1
#endif
#if defined(__linux__) && !defined(NORVA_PROBE_SANITIZED)
#define NORVA_PROBE_LOCKS 1
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace {

std::atomic<bool> g_on{false};
// These are constant-initialised, so operator new can use them even when it is called during
// static initialisation, before main.
std::atomic<long> g_allocations{0}, g_frees{0}, g_locks{0}, g_lock_waits{0};
thread_local bool t_marked = false;

// Runs inside operator new and the mutex hook, so it must not allocate or lock, or it would call
// itself. The switch is tested first: outside a counting window a call costs one relaxed load.
bool watched() {
    return g_on.load(std::memory_order_relaxed) && (t_marked || sim::delivering());
}

// Aligned storage differs by system: Windows has its own pair of calls.
void* aligned_allocate(std::size_t size, std::size_t alignment) {
#if defined(_WIN32)
    return _aligned_malloc(size, alignment);
#else
    // aligned_alloc is given a multiple of the alignment, so the size is rounded up: 100 bytes at
    // alignment 64 become 163 / 64 * 64 = 128.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
#endif
}

// Must mirror aligned_allocate: memory from _aligned_malloc may not be passed to free.
void aligned_free(void* p) {
#if defined(_WIN32)
    _aligned_free(p);
#else
    std::free(p);
#endif
}

// Alignment 0 means plain malloc. The attempt is counted before it is made, so a failed one counts
// too.
void* allocate(std::size_t size, std::size_t alignment = 0) {
    if (watched()) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which allocate_or_throw would take for a lack of memory.
    if (size == 0) size = 1;
    return alignment ? aligned_allocate(size, alignment) : std::malloc(size);
}

void* allocate_or_throw(std::size_t size, std::size_t alignment = 0) {
    if (void* p = allocate(size, alignment)) return p;
    throw std::bad_alloc{};
}

// Deleting null is not counted. The flag has to match how the block was allocated, which is why
// only the align_val_t forms of delete pass true.
void release(void* p, bool aligned = false) {
    if (!p) return;
    if (watched()) g_frees.fetch_add(1, std::memory_order_relaxed);
    if (aligned)
        aligned_free(p);
    else
        std::free(p);
}

// Owns the real input and only forwards to it; the marking itself happens in the callback that
// marking::make_input installs.
class marking_input final : public midi::backend::midi_in_api {
public:
    explicit marking_input(std::unique_ptr<midi::backend::midi_in_api> inner)
        : m_inner{std::move(inner)} {}
    void open_port(const midi::input_port& port, std::string_view name) override {
        m_inner->open_port(port, name);
    }
    void close_port() override { m_inner->close_port(); }

private:
    std::unique_ptr<midi::backend::midi_in_api> m_inner;
};

class marking final : public midi::backend::system {
public:
    explicit marking(std::shared_ptr<midi::backend::system> inner)
        : m_inner{std::move(inner)} {}
    std::string name() const override { return m_inner->name(); }
    std::unique_ptr<midi::backend::observer_api> make_observer(midi::observer_configuration config) override {
        return m_inner->make_observer(std::move(config));
    }
    std::unique_ptr<midi::backend::midi_in_api> make_input(midi::input_configuration config) override {
        // The original handler is moved into the lambda before the lambda takes its place. The
        // mark is set ahead of the delivery, so the first message's own handling can already
        // count, and a thread is marked even if there is no handler to call.
        config.on_message = [deliver = std::move(config.on_message)](const midi::message& m) {
            t_marked = true;
            if (deliver) deliver(m);
        };
        return std::make_unique<marking_input>(m_inner->make_input(std::move(config)));
    }
    std::unique_ptr<midi::backend::midi_out_api> make_output(midi::output_configuration config) override {
        return m_inner->make_output(std::move(config));
    }

private:
    std::shared_ptr<midi::backend::system> m_inner;
};

} // namespace

namespace midi_probe {

void start() {
    // Cleared before the switch goes on, so that no counted event is wiped out.
    g_allocations = g_frees = g_locks = g_lock_waits = 0;
    g_on = true;
}

counts stop() {
    // Switched off before the totals are read. A thread already past watched() can still add to a
    // counter, so exact totals need the watched threads to be idle here.
    g_on = false;
    return {g_allocations.load(), g_frees.load(), g_locks.load(), g_lock_waits.load()};
}

bool sees_locks() {
#if defined(NORVA_PROBE_LOCKS)
    return true;
#else
    return false;
#endif
}

std::shared_ptr<midi::backend::system> marking_system(std::shared_ptr<midi::backend::system> inner) {
    return std::make_shared<marking>(std::move(inner));
}

} // namespace midi_probe

// The program's own allocation functions: every form counts on a watched thread.
void* operator new(std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new[](std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Returns null on failure, where the throwing forms go through allocate_or_throw.
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return allocate_or_throw(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocate_or_throw(size, std::size_t(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, std::size_t(a));
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p, true);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p, true);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p, true);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p, true);
}

#if defined(NORVA_PROBE_LOCKS)
// Every pthread_mutex_lock of the process comes here first (the program's symbol wins over libc's):
// on a watched thread a lock is counted, and tried first, so that a wait is told from a take.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
    using lock_function = int (*)(pthread_mutex_t*);
    // Constant-initialised, so entering the function needs no initialisation guard. Two threads
    // may both find it null and look the function up; they store the same pointer.
    static std::atomic<lock_function> real{nullptr};
    lock_function lock = real.load(std::memory_order_acquire);
    if (!lock) {
        // RTLD_NEXT skips this definition and finds the next one in search order; calling the
        // function by name would recurse.
        lock = reinterpret_cast<lock_function>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
        real.store(lock, std::memory_order_release);
    }
    if (watched()) {
        g_locks.fetch_add(1, std::memory_order_relaxed);
        // Success means the mutex is already held, so the real lock must not be called as well. An
        // uncontended call adds 1 to the locks and 0 to the waits; one that finds the mutex held
        // adds 1 to both and then blocks in the real function.
        if (pthread_mutex_trylock(mutex) == 0) return 0;
        g_lock_waits.fetch_add(1, std::memory_order_relaxed);
    }
    return lock(mutex);
}
#endif
