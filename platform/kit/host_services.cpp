#include "c74/host_services.h"

#include "c74/object_base.h"

#include <atomic>
#include <chrono>
#include <iostream>

namespace c74::min::hosting {
namespace {

// Without a host everything runs at once on the calling thread; ticks never come.
class bare_services final : public services {
public:
    bool on_main_thread() const override { return true; }
    void defer(std::function<void()> task) override { task(); }
    void schedule(double, std::function<void()>) override {}
    double now_ms() const override {
        using namespace std::chrono;
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    }
    void console(const object_base& owner, line_kind, const std::string& text) override {
        std::cerr << owner.class_name() << ": " << text << '\n';
    }
    void outlet(const object_base&, std::size_t, const atoms&) override {}
};

bare_services g_bare;
std::atomic<services*> g_installed{nullptr};

} // namespace

services& current() {
    auto* s = g_installed.load();
    return s ? *s : g_bare;
}

void install(services* s) {
    g_installed.store(s);
}

} // namespace c74::min::hosting
