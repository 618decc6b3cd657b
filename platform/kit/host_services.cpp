/*
 * Holds the pointer through which the kit reaches its host, with a fallback that answers while
 * none is installed. The clock function asks current() at each call, so a newly installed host
 * takes effect from the next one. The printf helper stands apart and keeps no state.
 */
#include "c74/max.h"
#include "c74/object_base.h"
#include "kit/hosting.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <iostream>

namespace c74::min::hosting {
namespace {

// Without a host everything runs at once on the calling thread; ticks never come.
class bare_services final : public services {
public:
    bool on_main_thread() const override { return true; }
    // The task has finished before defer returns, and it runs under whatever locks the caller
    // holds.
    void defer(std::function<void()> task) override { task(); }
    void post(main_task& task) override { task.run(); }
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
    // The pointer is not owned, so the object must outlive its use here; null brings the fallback
    // back.
    g_installed.store(s);
}

std::string printf_without_arguments(const std::string& format) {
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // A conversion: flags, width, precision and length, then the conversion character.
        std::size_t j = i + 1;
        // A space counts as a flag, so "100% done" takes "% d" as the conversion and gives
        // "100<%?>one".
        while (j < format.size() && std::strchr("-+ #0'", format[j]))
            ++j;
        while (j < format.size() &&
               (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '*' || format[j] == '.'))
            ++j;
        while (j < format.size() && std::strchr("hlLqjzt", format[j]))
            ++j;
        if (j < format.size() && std::strchr("diouxXeEfFgGaAcspnm", format[j])) ++j;
        out += "<%?>";
        // The loop's own increment then lands on j, the first character after the conversion. A
        // lone '%' at the end leaves j at i + 1, so it still yields one marker and the loop ends.
        i = j - 1;
    }
    return out;
}

} // namespace c74::min::hosting

namespace c74::max {

void clock_getftime(double* time) {
    *time = c74::min::hosting::current().now_ms();
}

} // namespace c74::max
