#pragma once
// How libremidi's failures become exceptions. libremidi 5.4.2 never throws: open, send and close
// return an error value, other failures arrive through on_error (and vanish when no on_error is
// set). The object understands only exceptions, so each of those becomes one, with libremidi's text.
// Nothing here includes libremidi: the result and callback types are taken as they come.
#include "midi/port_busy.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace midi::libremidi_backend {

// A libremidi failure, carrying libremidi's own text.
class error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<where> failed: <text>", or the bare text when nothing says where.
inline std::string failure_text(std::string_view where, const std::string& text) {
    if (where.empty()) return text;
    return std::string{where} + " failed: " + text;
}

// The text of an on_error report: its first argument that reads as text, whatever else comes along.
template <class... Args>
std::string report_text(const Args&... args) {
    std::string text;
    bool found = false;
    const auto take = [&](const auto& arg) {
        if constexpr (std::is_convertible_v<decltype(arg), std::string_view>) {
            if (!found) text = std::string{std::string_view{arg}};
            found = true;
        }
    };
    (take(args), ...);
    return text;
}

// Collects what on_error reports during one call into libremidi, so that the call can throw it.
// Reports may come from a libremidi thread, hence the lock.
class error_sink {
public:
    template <class... Args>
    void report(const Args&... args) {
        auto text = report_text(args...);
        if (text.empty()) text = "libremidi reported an error";
        std::lock_guard lock{m_mutex};
        m_texts.push_back(std::move(text));
    }

    // Called before a call into libremidi: what came earlier belongs to no call.
    void clear() {
        std::lock_guard lock{m_mutex};
        m_texts.clear();
    }

    // Called after it: every report since clear() becomes one exception. `where` names the backend
    // and the step ("JACK: opening the input \"x\""); the text then reads "<where> failed: ...".
    void throw_if_any(std::string_view where = {}) {
        std::vector<std::string> texts;
        {
            std::lock_guard lock{m_mutex};
            texts.swap(m_texts);
        }
        if (texts.empty()) return;
        std::string joined = texts.front();
        for (std::size_t i = 1; i < texts.size(); ++i)
            joined += "; " + texts[i];
        throw error{failure_text(where, joined)};
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

// An open refused because someone else holds the port, in the words of the systems that refuse
// so: WinMM's MMSYSERR_ALLOCATED (every port is exclusive on Windows) and EBUSY (an ALSA raw MIDI
// device opens once).
inline bool held_elsewhere(std::string_view text) {
    return text == "Allocated" || text == "Device or resource busy";
}

// A libremidi call's result: equal to a default-made one means success; otherwise its message() is
// the text. `what` names the call for the rare failure that comes without a text. A port held
// elsewhere is a midi::port_busy, so that the object can say who may hold it.
template <class Result>
void throw_if_failed(const Result& result, std::string_view what, std::string_view where = {}) {
    if (!(result != Result{})) return;
    const auto& text = result.message();
    std::string message{text.data(), text.size()};
    if (held_elsewhere(message)) throw port_busy{failure_text(where, message)};
    if (message.empty()) message = "libremidi " + std::string{what} + " failed";
    throw error{failure_text(where, message)};
}

} // namespace midi::libremidi_backend
