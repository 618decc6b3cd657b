#pragma once
// One run of norva-host: the runtime, the MIDI system, the loaded plug-in and its one box, with
// every event the box and the rig produce printed as a line.
#include "apps/norva-host/options.h"
#include "apps/norva-host/output.h"
#include "apps/norva-host/script_line.h"
#include "platform/runtime/runtime.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace sim {
class system;
}

namespace norva_host {

// The run could not start (a bad rig, a module that will not load, no system MIDI).
struct setup_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class session {
public:
    // On the thread that becomes the main thread. Throws setup_error.
    explicit session(const options& resolved);
    ~session();
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    runtime::runtime& rt() { return *m_runtime; }
    bool real_clock() const { return m_runtime->mode() == runtime::clock_mode::real; }

    // On the main thread. apply() throws std::exception for a directive that cannot be carried
    // out (an unknown port, a rig directive without the simulator).
    void send(const message& m);
    void apply(const directive& d);

    // End of input: let what is waiting run, draw the displays if asked, close the box.
    void finish();

private:
    void draw(std::string drawing);

    options m_options;
    std::unique_ptr<printer> m_printer;
    std::unique_ptr<runtime::runtime> m_runtime;
    std::shared_ptr<sim::system> m_sim;
    std::unique_ptr<runtime::box> m_box;
    std::string m_last_drawing; // what !show or --show printed last
};

} // namespace norva_host
