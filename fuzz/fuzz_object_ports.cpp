// Any bytes arriving at the object's ports, mixed with reconnects, reboots, plugs, titles,
// settings and time, on the virtual clock with the default rig. Whatever happens:
//  - the SysEx and MIDI outlets only ever pass on, unchanged, a message a port really sent (SysEx
//    on the first, the rest on the third, timing and sensing bytes never), and so does aux_rx;
//  - the status outlet speaks only its own vocabulary;
//  - once the box is closed, no port is left open.
#include "platform/runtime/runtime.h"
#include "sim/sim_system.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Max calls this when it loads an external. Here run's constructor plays that part, before it asks
// for the box by name.
extern "C" void ext_main(void* r);

namespace {

using c74::min::atom;
using c74::min::atoms;
using c74::min::message_type;
using message_bytes = std::vector<int>;

// check() looks up the first atom of each status message here, so a new status word in the object
// has to be added or the run aborts.
const std::array<std::string_view, 15> status_words{"auto",
                                                    "pellan",
                                                    "norva_count",
                                                    "zumi_count",
                                                    "varnel_duo_count",
                                                    "pellan_count",
                                                    "identity",
                                                    "connected",
                                                    "suppress_list_playback",
                                                    "aux_open",
                                                    "aux_open_failed",
                                                    "aux_closed",
                                                    "aux_rx",
                                                    "input",
                                                    "output"};

// Messages that take text. Every selector here and below is a message of the object: a name it
// does not have would only exercise "doesn't understand", which run::run makes a fault.
const std::array<const char*, 10> text_selectors{
    "prev",         "cur",   "next",      "showPrevSong", "showSelectedSong",
    "showNextSong", "sysex", "fw_latest", "set_version",  "fastrx_fw"};
// Sent with no arguments at all, so set_debug and suppress_list_playback meet an empty list here.
const std::array<const char*, 15> plain_commands{
    "bang",   "autoconnect", "refresh", "scan",      "connect",
    "counts", "flash",       "f",       "lsr",       "status",
    "ports",  "aux_close",   "version", "set_debug", "suppress_list_playback"};
const std::array<const char*, 8> int_settings{"poll",          "pace",        "pace_byte",    "pace_cjk",
                                              "pace_cjk_fast", "probe_ports", "probe_direct", "sweep_ticks"};

// The abort makes libFuzzer keep the input as a crash; since it never returns, code after a failed
// check may rely on that check.
[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_object_ports: %s\n", what);
    std::abort();
}

// True if the atoms from index from on are ints of 0 to 255. An empty range passes too, so callers
// that need a message test empty() themselves.
bool all_ints(const atoms& values, std::size_t from) {
    for (std::size_t i = from; i < values.size(); ++i)
        if (!(values[i].type() == message_type::int_argument) || long(values[i]) < 0 || long(values[i]) > 255)
            return false;
    return true;
}

// Expects atoms that all_ints has accepted, as the conversion does no range check; check() keeps
// that order.
message_bytes ints_of(const atoms& values, std::size_t from) {
    message_bytes bytes;
    for (std::size_t i = from; i < values.size(); ++i)
        bytes.push_back(static_cast<int>(long(values[i])));
    return bytes;
}

// The world of one fuzz input: a runtime on virtual time, a simulated rig and one box. Whatever
// the rig's ports send is recorded, and whatever the box's outlets emit is compared with that
// record as it comes out.
class run {
public:
    run()
        : m_sim{std::make_shared<sim::system>(sim::default_rig(), clock())} {
        // Both hooks are set before create_box, so that output made while the box is being created
        // is checked as well.
        m_rt.on_outlet([this](const c74::min::object_base&, std::size_t n, const atoms& v) { check(n, v); });
        m_rt.on_console([](const c74::min::object_base&, c74::min::line_kind, const std::string& line) {
            if (line.starts_with("doesn't understand"))
                fault("the fuzzer sent a message the object does not have");
        });
        // Stored as ints, the form outlet atoms are turned into for comparison. Entries stay for
        // the whole run, so a message may reach an outlet many steps after it was sent; repeats
        // collapse into one entry, so deliveries are not counted.
        m_sim->on_port_sent = [this](const std::string&, const sim::bytes& b) {
            m_port_sent.insert(message_bytes(b.begin(), b.end()));
        };
        // Taken once, with everything plugged in, so a port that is unplugged later can still be
        // drawn and plugged back.
        m_names = m_sim->port_names();
        midi::set_system(m_sim);
        ext_main(nullptr);
        m_box = m_rt.create_box("korvane.norva");
    }

    ~run() {
        // The box goes first: handles are counted only after its destructor has had the chance to
        // close them.
        m_box.reset();
        if (m_sim->open_handles() != 0) fault("a port is still open after the box closed");
        midi::set_system(nullptr);
        // The system is shared and could outlive this run, while the callback captures this.
        m_sim->on_port_sent = nullptr;
    }

    // One action drawn from the input, then the work it left pending.
    void step(FuzzedDataProvider& in) {
        const auto port = [&] {
            return m_names[in.ConsumeIntegralInRange<std::size_t>(0, m_names.size() - 1)];
        };
        // 0 to 8 have cases of their own and 9 falls to default, the auxiliary port.
        switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0: { // a port sends whatever bytes
            // Near the end of the input ConsumeBytes gives fewer bytes than asked for, or none; an
            // empty message is not sent.
            auto bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(1, 40));
            if (!bytes.empty()) m_sim->send_from_port(port(), std::move(bytes));
            break;
        }
        case 1:
            m_rt.advance(in.ConsumeIntegralInRange(0, 2500));
            break;
        case 2:
            m_box->send(plain_commands[in.ConsumeIntegralInRange<std::size_t>(0, plain_commands.size() - 1)]);
            break;
        case 3: {
            const auto selector =
                text_selectors[in.ConsumeIntegralInRange<std::size_t>(0, text_selectors.size() - 1)];
            m_box->send(selector, {atom{in.ConsumeRandomLengthString(40)}});
            break;
        }
        case 4: { // loop and tempo text, or any prefix
            // Half the draws give l or t; the others give one arbitrary byte, or an empty prefix
            // once the input has run out.
            const std::string prefix =
                in.ConsumeBool() ? (in.ConsumeBool() ? "l" : "t") : in.ConsumeBytesAsString(1);
            m_box->send("sendNorvaMessage", {atom{prefix}, atom{in.ConsumeRandomLengthString(30)}});
            break;
        }
        case 5:
            m_sim->reboot(port());
            break;
        case 6: {
            // Whether the port is already unplugged or silent is not tracked, so repeated unplugs
            // and plugs of a present port are tried too.
            const auto name = port();
            switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0:
                m_sim->unplug(name);
                break;
            case 1:
                m_sim->plug(name);
                break;
            case 2:
                m_sim->silence(name);
                break;
            default:
                m_sim->revive(name);
                break;
            }
            break;
        }
        case 7: {
            const auto setting =
                int_settings[in.ConsumeIntegralInRange<std::size_t>(0, int_settings.size() - 1)];
            // The range takes in negative numbers and zero as well as ordinary values.
            m_box->send(setting, {atom{in.ConsumeIntegralInRange<long long>(-5, 3000)}});
            break;
        }
        case 8:
            m_box->send("transport_playing", {atom{in.ConsumeIntegralInRange(0, 1)}});
            break;
        default: { // the auxiliary port: open one by (part of) its name, send through it
            if (in.ConsumeBool()) {
                const auto name = port();
                // The length runs from 0 to the whole name: for "zumi" that could be "", "zu" or
                // "zumi", so empty, partial and exact names are all tried.
                m_box->send("aux_open",
                            {atom{name.substr(0, in.ConsumeIntegralInRange<std::size_t>(0, name.size()))}});
            } else {
                atoms bytes;
                // Raw bytes with no framing added, so most lists are not complete MIDI messages.
                for (const auto b : in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(1, 8)))
                    bytes.push_back(atom{static_cast<int>(b)});
                m_box->send("aux_send", bytes);
            }
            break;
        }
        }
        m_rt.run_pending();
    }

private:
    // Puts the simulator on the runtime's virtual clock: the advance in step() moves the box and
    // the rig together, and delayed simulator events are queued in the runtime.
    sim::scheduler clock() {
        sim::scheduler s;
        s.now = [this] { return m_rt.now_ms(); };
        s.after = [this](double ms, std::function<void()> event) { m_rt.at(ms, std::move(event)); };
        return s;
    }

    bool was_sent(const message_bytes& bytes) const { return m_port_sent.count(bytes) > 0; }

    // Runs inside the outlet call, so a fault stops at the very message that broke a rule.
    void check(std::size_t outlet, const atoms& values) {
        switch (outlet) {
        case 0:
            // all_ints lets an empty list through, so empty() has to be tested before front() is
            // read.
            if (!all_ints(values, 0) || values.empty() || long(values.front()) != 0xF0)
                fault("the SysEx outlet sent something that is no SysEx");
            if (!was_sent(ints_of(values, 0))) fault("the SysEx outlet sent a message no port sent");
            break;
        case 2: {
            if (!all_ints(values, 0) || values.empty() || long(values.front()) == 0xF0)
                fault("the MIDI outlet sent SysEx or something that is no MIDI");
            const auto bytes = ints_of(values, 0);
            // A port may well have sent these bytes, so was_sent would accept them; they need a
            // test of their own.
            if (bytes == message_bytes{0xF8} || bytes == message_bytes{0xFE})
                fault("timing or active sensing reached the MIDI outlet");
            if (!was_sent(bytes)) fault("the MIDI outlet sent a message no port sent");
            break;
        }
        case 1: {
            if (values.empty() || values.front().type() != message_type::symbol_argument)
                fault("a status message without a word");
            const std::string word = values.front();
            if (std::find(status_words.begin(), status_words.end(), word) == status_words.end())
                fault("a status word outside the vocabulary");
            // Index 1 skips the word: aux_rx 144 60 100 is looked up as the message 144 60 100.
            if (word == "aux_rx" && (!all_ints(values, 1) || !was_sent(ints_of(values, 1))))
                fault("aux_rx carried a message no port sent");
            break;
        }
        default:
            fault("an outlet the object does not have");
        }
    }

    // Declared before m_sim, whose clock calls into it, so it is built first and destroyed last.
    runtime::runtime m_rt{runtime::clock_mode::virtual_time};
    std::shared_ptr<sim::system> m_sim;
    std::vector<std::string> m_names;
    std::set<message_bytes> m_port_sent;
    std::unique_ptr<runtime::box> m_box;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in{data, size};
    // A new run for each input, so no recorded message or open port carries over. Its destructor
    // makes the closing checks on return.
    run r;
    // The cap of 64 steps bounds the time a long input can take.
    for (int steps = 0; steps < 64 && in.remaining_bytes() > 0; ++steps)
        r.step(in);
    return 0;
}
