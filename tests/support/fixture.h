#pragma once
// An object on the virtual clock with a simulated rig: send messages, advance time, read what came
// out of the outlets and the console and what each simulated port received.
//
//   rig_fixture f{R"({"ports":[{"name":"Floor Norva","device":{"kind":"display"}}]})"};
//   f.send("bang");
//   f.advance(2000);
//   EXPECT_THAT(f.outlet_lines(1), Contains("pellan 1"));
#include "platform/runtime/runtime.h"
#include "sim/hex.h"
#include "sim/sim_system.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace support {

struct outlet_event {
    double at;
    const c74::min::object_base* box; // the box that sent it
    std::size_t outlet;
    c74::min::atoms values;
    std::string text; // the atoms as norva-host prints them, e.g. "identity 0 KF 2 0 1 v2 1 cjk_tier 1"
};

struct console_event {
    double at;
    const c74::min::object_base* box; // the box that posted it
    c74::min::line_kind kind;
    std::string text;
};

struct port_message {
    double at;
    sim::bytes bytes;
};

class rig_fixture {
public:
    // An empty rig text gives a rig without ports; box_args is the rest of the box text,
    // e.g. "@poll 500 @probe_ports 0".
    explicit rig_fixture(const std::string& rig_json = R"({"ports":[]})", const std::string& box_args = "");
    explicit rig_fixture(sim::rig rig, const std::string& box_args = "");
    ~rig_fixture();

    norva& obj() const;
    runtime::runtime& rt() const { return *m_runtime; }
    sim::system& sim() const { return *m_sim; }

    // One message line in Max syntax ("cur hello world"), run at once on the main thread.
    void send(std::string_view line);
    // The same, to another box.
    static void send(const runtime::box& to, std::string_view line);
    // A message to the box, as a cord from another box delivers it.
    void send(const c74::min::symbol& selector, const c74::min::atoms& args);
    // Called after each outlet send of the box is recorded: a patch around it reads them here.
    void on_outlet(std::function<void(std::size_t, const c74::min::atoms&)> listener) {
        m_on_outlet = std::move(listener);
    }
    void advance(double ms);
    double now() const;
    // Destroys the box, as when the patch closes.
    void close_box();
    // Another box of the object in the same patch, on the same MIDI system; its outlets and
    // console lines are recorded with the fixture's, each marked with its box.
    std::unique_ptr<runtime::box> add_box(const std::string& box_args = "");

    std::vector<outlet_event> outlet(std::size_t n) const;
    std::vector<std::string> outlet_lines(std::size_t n) const;
    const std::vector<console_event>& console() const { return m_console; }
    std::vector<std::string> console_lines(c74::min::line_kind kind) const;
    std::vector<std::string> posts() const { return console_lines(c74::min::line_kind::post); }
    std::vector<std::string> warnings() const { return console_lines(c74::min::line_kind::warning); }
    std::vector<std::string> errors() const { return console_lines(c74::min::line_kind::error); }
    // When a post beginning with this text was made, e.g. "auto-connect: [0]" for each reconnection.
    std::vector<double> post_times(std::string_view prefix) const;

    // What the host sent to a port, with the virtual time of each message.
    const std::vector<port_message>& received(const std::string& port) const;
    std::vector<sim::bytes> received_bytes(const std::string& port) const;

    // Forget every recorded outlet send, console line and port message.
    void clear();

    // What no message, outlet, console line or port shows: the one place tests read the object's
    // state, so that a change of that state is one edit here.
    // The device list: records by index, as the object numbers them.
    std::size_t record_count() const;
    norva::vdev& record(std::size_t index) const;
    // Appends an empty record, as a test that builds its own rig state needs.
    norva::vdev& add_record() const;
    // Nothing waiting in the output queue and no send-timer run armed.
    bool output_idle() const;
    std::size_t queued() const;
    // The plug-and-play state: polling on, and a poll tick scheduled.
    bool polling() const;
    bool poll_tick_pending() const;
    std::int32_t sweep_count() const;
    std::uint32_t generation() const;
    bool has_observer() const;
    // The titles the handshake will send: previous, current, next.
    std::vector<std::string> remembered_titles() const;
    // No connect burst owed and none scheduled.
    bool connect_bursts_idle() const;
    // The devices owed a connect burst at the next connect-timer run, in that order.
    std::vector<std::int32_t> connect_pending() const;
    // Messages the library threads handed over that no drain has taken yet.
    std::size_t inbox_size() const;
    // Leaves connect bursts owed to devices 0 and 2 and a message queued for device 0 with its
    // send-timer run armed, whatever the device list holds. No message leaves that with an empty
    // list, yet close_all must clear it then too.
    void strand_pending_work() const;
    // The counts last sent: Floor Norva, zumi, varnel duo, all records.
    std::array<std::int32_t, 4> last_counts() const;
    // The aux port's name, empty when closed, and whether either of its sides is open.
    std::string aux_port_name() const;
    bool aux_port_open() const;
    // What waits in the output queue, oldest first.
    std::vector<norva::outmsg> queued_messages() const;

private:
    void start(const std::string& box_args);

    std::unique_ptr<runtime::runtime> m_runtime;
    std::shared_ptr<sim::system> m_sim;
    std::unique_ptr<runtime::box> m_box;
    std::vector<outlet_event> m_outlets;
    std::function<void(std::size_t, const c74::min::atoms&)> m_on_outlet;
    std::vector<console_event> m_console;
    std::map<std::string, std::vector<port_message>, std::less<>> m_received;
};

using sim::hex;

} // namespace support
