#pragma once
// korvane.norva: finds the maker's MIDI hardware, identifies it and drives the displays.
// The class reads as its declarations; the operations live in the folder of their subsystem.
#include "auxport/replug_state.h"
#include "c74_min_api.h"
#include "connection/open_retry.h"
#include "connection/replug_evidence.h"
#include "devices/firmware.h"
#include "devices/inbound_queue.h"
#include "devices/model_codes.h"
#include "display/coalescing_queue.h"
#include "host/console.h"
#include "host/work_lock.h"
#include "midi/midi.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace c74::min;

class norva : public object<norva> {
public:
    MIN_DESCRIPTION{"Korvane Norva: direct OS MIDI (libremidi) + multi-device Norva detection/display."};
    MIN_TAGS{"midi"};
    MIN_AUTHOR{"Korvane"};
    MIN_RELATED{"midiin, midiout, sysexin, sysexout"};

    // ---- the console and the one work lock (host/console.h, host/work_lock.h)
    // Min runs handlers and setters on the main thread and timer ticks on the scheduler thread at
    // the same time, and does not wait for a tick when a timer stops. So every action handed to
    // Min (message handler, attribute setter, timer tick, queue run) is written
    //     locked(MIN_FUNCTION { ... })
    // and then runs under the object's work lock, never once the object has gone, and with what it
    // throws posted as an error line. New handlers, setters, timers and queues do the same;
    // tests/korvane.norva/work_lock_test.cpp fails for one that does not. The MIDI library's callbacks
    // never take the lock: they touch only m_inbox (lock-free on their side) and m_ports_dirty.
    // cout, cwarn and cerr are the object's own streams, which make a '%' safe in Max's console.
    host::console cout{object<norva>::cout};
    host::console cwarn{object<norva>::cwarn};
    host::console cerr{object<norva>::cerr};
    host::work_lock m_work{cerr};
    function locked(function action) const { return m_work.locked(std::move(action)); }

    // ---- the settings the attributes hold, as their setters approved them (settings.cpp)
    // Min stores an attribute's value after its setter returns, on the main thread and outside
    // the work lock, while ticks run on the scheduler thread. So each setter copies its value here
    // under the lock, and ticks, sends and reports read only this copy, never the attributes.
    // Declared before the attributes: Min runs each setter with its default as it constructs the
    // attribute, and box arguments go through the setters too, so both land here.
    struct settings {
        std::int32_t pace = 0;
        std::int32_t pace_cjk = 0;
        std::int32_t pace_cjk_fast = 0;
        std::int32_t pace_byte = 0;
        bool probe_ports = false;
        std::int32_t poll = 0;
        bool probe_direct = false;
        std::int32_t sweep_ticks = 0;
    };
    settings m_settings;

    inlet<> input{this, "(messages) ports / bang / scan / prev|cur|next <text> / set_version"};

    outlet<> sysex_output{this, "received SysEx as a list of ints (raw)"};
    outlet<> status_output{this, "status: pellan / norvas / auto / identity / connected"};
    outlet<> midi_output{this, "incoming non-SysEx MIDI (Pellan control: notes/CC) as a list of ints"};

    attribute<int> pace{this, "pace", 10, description{"ms between queued MIDI messages"},
                        setter{locked(MIN_FUNCTION { return int_setting(pace, m_settings.pace, args); })}};

    attribute<int> pace_cjk{
        this, "pace_cjk", 250,
        description{"ms after a V2 Unicode message for firmware BELOW the fastrx threshold "
                    "(old RX path drops frames mid-render)"},
        setter{locked(MIN_FUNCTION { return int_setting(pace_cjk, m_settings.pace_cjk, args); })}};

    attribute<int> pace_cjk_fast{
        this, "pace_cjk_fast", 20,
        description{"minimum ms after a V2 Unicode message for firmware at/above the "
                    "fastrx threshold (display refresh cadence is 14ms)"},
        setter{locked(MIN_FUNCTION { return int_setting(pace_cjk_fast, m_settings.pace_cjk_fast, args); })}};

    attribute<int> pace_byte{
        this, "pace_byte", 5,
        description{"extra gap per byte sent, tenths of a ms (render cost scales with title length)"},
        setter{locked(MIN_FUNCTION { return int_setting(pace_byte, m_settings.pace_byte, args); })}};

    attribute<bool> probe_ports{
        this, "probe_ports", true,
        description{"Open factory-named iConnectivity host ports (PlayAUDIO...) and "
                    "identity-probe them for Pellans (1 = default). 0 = name-matched "
                    "ports only."},
        setter{locked(MIN_FUNCTION { return bool_setting(probe_ports, m_settings.probe_ports, args); })}};

    attribute<int> poll{
        this, "poll", 1000,
        description{"ms between plug-and-play timer ticks (0 = off; minimum 100 — values 1-99 "
                    "are clamped to 1000)."},
        setter{locked(MIN_FUNCTION { return poll_setting(args); })}};

    attribute<bool> probe_direct{
        this, "probe_direct", false,
        description{"Also send the liveness heartbeat (Identity Request every ~5 s) to "
                    "directly attached Pellans (0 = default: host-port and network devices "
                    "only)."},
        setter{locked(MIN_FUNCTION { return bool_setting(probe_direct, m_settings.probe_direct, args); })}};

    attribute<int> sweep_ticks{
        this, "sweep_ticks", 30,
        description{"Poll ticks between unconditional port-list enumeration sweeps, insurance "
                    "against a missed hot-plug notification (30 = default, ~30 s at poll "
                    "1000; 0 = never, rely on hot-plug notifications only)."},
        setter{locked(MIN_FUNCTION { return sweep_ticks_setting(args); })}};

    // For a patch: the lists come out of the status outlet, where a menu can be built from them.
    message<> ports{this, "ports", "List available MIDI input and output ports.", locked(MIN_FUNCTION {
                        list_ports();
                        return {};
                    })};

    message<> bang{this, "bang",
                   "Auto-connect every Norva port, handshake each, and start plug-and-play polling.",
                   locked(MIN_FUNCTION {
                       connect_command();
                       return {};
                   })};

    message<> autoconnect{this, "autoconnect", "Same as bang.",
                          locked(MIN_FUNCTION { return bang(args, inlet); })};

    // The host application's deferred scan sends this name.
    message<> refresh{this, "refresh",
                      "Alias for autoconnect — HostMain's deferred hardware scan sends this.",
                      locked(MIN_FUNCTION { return bang(args, inlet); })};

    // Broadcast to every box by the host application: accepted so it raises no error.
    message<> set_debug{this, "set_debug", "Accepted for broadcast compatibility (no-op).",
                        locked(MIN_FUNCTION { return {}; })};

    // Old patches still send it: accepted so it raises no error.
    message<> suppress_list_playback{this, "suppress_list_playback",
                                     "Legacy zpr_m4l message — accepted for compatibility (no-op).",
                                     locked(MIN_FUNCTION { return {}; })};

    message<> scan{this, "scan", "Re-send Identity Request to all connected devices.", locked(MIN_FUNCTION {
                       scan_devices();
                       return {};
                   })};

    // Counts are otherwise sent only when they change; a UI that loads late asks.
    message<> counts{
        this, "counts",
        "Re-broadcast current device counts (for late-loading UIs; HostMain sends this on HostUI "
        "ready).",
        locked(MIN_FUNCTION {
            update_counts(true);
            return {};
        })};

    message<> version{this, "version", "Post the external's build stamp to the Max console.",
                      locked(MIN_FUNCTION {
                          post_version();
                          return {};
                      })};

    message<> status{this, "status", "Post connection diagnostics to the Max console.", locked(MIN_FUNCTION {
                         post_status();
                         return {};
                     })};

    message<> connect{this, "connect", "Re-send the connect handshake to all Floor Norvas.",
                      locked(MIN_FUNCTION {
                          connect_all();
                          return {};
                      })};

    // Titles go to the prefixes a, b and c, and are remembered for the handshake.
    message<> showPrevSong{this, "showPrevSong", "Show previous song on all Floor Norvas.",
                           locked(MIN_FUNCTION {
                               show_song('a', atoms_to_text(args));
                               return {};
                           })};

    message<> showSelectedSong{this, "showSelectedSong", "Show current song on all Floor Norvas.",
                               locked(MIN_FUNCTION {
                                   show_song('b', atoms_to_text(args));
                                   return {};
                               })};

    message<> showNextSong{this, "showNextSong", "Show next song on all Floor Norvas.", locked(MIN_FUNCTION {
                               show_song('c', atoms_to_text(args));
                               return {};
                           })};

    message<> prev{this, "prev", "Alias for showPrevSong.",
                   locked(MIN_FUNCTION { return showPrevSong(args, inlet); })};

    message<> cur{this, "cur", "Alias for showSelectedSong.",
                  locked(MIN_FUNCTION { return showSelectedSong(args, inlet); })};

    message<> next{this, "next", "Alias for showNextSong.",
                   locked(MIN_FUNCTION { return showNextSong(args, inlet); })};

    message<> sendNorvaMessage{this, "sendNorvaMessage",
                               "Send <prefix> <body> to all Floor Norvas (l=loop, t=tempo, a/b/c=song).",
                               locked(MIN_FUNCTION {
                                   send_norva_message(args);
                                   return {};
                               })};

    // Real-time bytes: straight to the displays, past the queue and its gaps.
    message<> transport_playing{this, "transport_playing",
                                "Send MIDI transport Start (1) / Stop (0) to all Floor Norvas.",
                                locked(MIN_FUNCTION {
                                    send_transport(args);
                                    return {};
                                })};

    message<> lsr{this, "lsr", "Long-stop resume reached — show RES on all Floor Norvas.",
                  locked(MIN_FUNCTION {
                      broadcast_legacy('r', "1");
                      return {};
                  })};

    message<> flash{this, "flash",
                    "Flash the selected song title on all Floor Norvas (launch acknowledgment).",
                    locked(MIN_FUNCTION {
                        broadcast_flash();
                        return {};
                    })};

    message<> f{this, "f", "Alias for flash.", locked(MIN_FUNCTION { return flash(args, inlet); })};

    message<> set_version{this, "set_version", "Set the host version string for the handshake.",
                          locked(MIN_FUNCTION {
                              m_host_version = atoms_to_text(args);
                              return {};
                          })};

    message<> fw_latest{this, "fw_latest",
                        "Firmware version named in the UPDATE FIRMWARE fallback shown on legacy Floor Norvas "
                        "(default 2.0.1). Usage: fw_latest 2.0.1",
                        locked(MIN_FUNCTION {
                            set_fw_latest(args);
                            return {};
                        })};

    // Through the output queue, so raw bytes keep their place among paced frames.
    message<> sysex{this, "sysex", "Send raw MIDI/SysEx bytes to all connected devices.",
                    locked(MIN_FUNCTION {
                        send_sysex(args);
                        return {};
                    })};

    message<> fastrx_fw{
        this, "fastrx_fw",
        "Minimum firmware version with the fixed RX path (skips pace_cjk). Usage: fastrx_fw 2.1.0",
        locked(MIN_FUNCTION {
            set_fastrx_fw(args);
            return {};
        })};

    // A port outside the device list, for tools that speak to hardware the object does not know.
    message<> aux_open{
        this, "aux_open",
        "Open an auxiliary MIDI port by name for raw SysEx I/O (incoming bytes emitted as aux_rx "
        "on the status outlet).",
        locked(MIN_FUNCTION {
            open_aux(args);
            return {};
        })};

    message<> aux_send{this, "aux_send", "Send raw MIDI/SysEx bytes to the auxiliary port.",
                       locked(MIN_FUNCTION {
                           send_aux(args);
                           return {};
                       })};

    message<> aux_close{this, "aux_close", "Close the auxiliary MIDI port.", locked(MIN_FUNCTION {
                            close_aux();
                            return {};
                        })};

    // Plug-and-play: hot-plug news and sweeps are acted on here, not in the library's callbacks.
    timer<> m_poll_timer{this, locked(MIN_FUNCTION {
                             poll_tick();
                             return {};
                         })};

    // Paced sending: one queued message per run, then the gap its display needs.
    timer<> m_send_timer{this, locked(MIN_FUNCTION {
                             send_step();
                             return {};
                         })};

    // Connect bursts, 200 ms and 1500 ms after a display identifies.
    timer<> m_connect_timer{this, locked(MIN_FUNCTION {
                                connect_tick();
                                return {};
                            })};

    // The inbound drain runs on the main thread, where outlets may be used.
    queue<> m_drain{this, locked(MIN_FUNCTION {
                        drain();
                        return {};
                    })};

    // ---- the state of each subsystem; close_all asks each to reset (devices/registry.cpp)

    // One open device: an output and an input of the same name. `in` is released before `out`.
    struct vdev {
        std::unique_ptr<midi::midi_out> out;
        std::unique_ptr<midi::midi_in> in;
        std::string name;
        std::string code;
        std::int32_t fw_major = -1;
        std::int32_t fw_minor = -1;
        std::int32_t fw_patch = -1;
        bool is_v2 = false;
        std::int32_t cjk_tier = -1;
        bool hosted = true;
        bool probe_outstanding = false;
        std::int32_t missed_probes = 0;
        // The heartbeat judges only its own requests, as the device saw them: Identity Requests of
        // any origin waiting in the output queue, the place of the heartbeat's among them (0 once
        // it has left), and when it left (scheduler clock, ms).
        std::int32_t requests_waiting = 0;
        std::int32_t probe_place = 0;
        double request_sent_at = 0;
        std::int32_t connect_bursts = 0;
        std::int32_t fw_build = -1;
        bool sent_ok = false;      // a send on these handles went through
        bool send_failing = false; // its failing sends are reported; quiet until one goes through

        devices::firmware_version firmware() const { return {fw_major, fw_minor, fw_patch, fw_build}; }
    };

    // A message received on a library thread, as the drain sees it.
    using inmsg = devices::inbound_queue::message;

    // A message waiting in the output queue: a newer one of the same device and kind replaces it,
    // unless its kind is display::never_coalesced.
    struct outmsg {
        std::int32_t device = 0;
        std::vector<std::uint8_t> bytes;
        char kind = 0;
    };

    // The device number of what the aux port receives, and the generation of its messages: no
    // reconnection makes them stale.
    static constexpr std::int32_t aux_device = -100;
    static constexpr std::uint32_t never_stale = 0xFFFFFFFFu;

    // device registry (devices/)
    std::vector<std::unique_ptr<vdev>> m_devices;
    std::uint32_t m_generation = 0;

    // inbound hand-over from the library threads, lock-free on their side (devices/inbound.cpp)
    devices::inbound_queue m_inbox;

    // connect handshake (devices/handshake.cpp)
    std::vector<std::int32_t> m_connect_pending;

    // settings set by messages (settings.cpp), and the titles the handshake re-sends
    std::string m_host_version = "KIV PRO 3.0.0";
    std::string m_fw_latest = "2.0.1";
    std::array<std::int32_t, 3> m_fastrx_fw{1, 9, 4};
    std::string m_prev_title;
    std::string m_cur_title;
    std::string m_next_title;

    // plug-and-play monitoring (connection/monitoring.cpp)
    std::unique_ptr<midi::observer> m_observer;
    std::string m_port_snapshot;
    bool m_polling = false;
    std::atomic<bool> m_ports_dirty{false};
    std::int32_t m_sweep_count = 0;
    std::int32_t m_heartbeat_count = 0;
    connection::replug_evidence m_replug;
    // Device ports whose open failed, tried again with back-off (connection/reopen.cpp).
    std::vector<connection::failed_open> m_failed_opens;

    // device counts: Floor Norva, zumi, varnel duo, all records (connection/device_counts.cpp)
    std::array<std::int32_t, 4> m_last_counts{-1, -1, -1, -1};

    // output queue (display/output_queue.cpp)
    display::coalescing_queue<outmsg> m_outq;
    bool m_send_armed = false;
    // When the gap of the last message of a drained run has passed (scheduler clock, ms).
    double m_send_quiet_at = 0;

    // auxiliary port (auxport/)
    std::unique_ptr<midi::midi_in> m_aux_in;
    std::unique_ptr<midi::midi_out> m_aux_out;
    std::string m_aux_name;
    // following a replug of its device, and its send streak (auxport/aux_replug.cpp)
    auxport::replug_state m_aux_replug;

    explicit norva(const atoms& args = {});
    ~norva() override;

    // ---- settings (source/projects/korvane.norva/settings.cpp)
    std::optional<std::int32_t> setting_value(const std::string& name, std::int32_t current,
                                              const atoms& args);
    atoms int_setting(const attribute<int>& setting, std::int32_t& approved, const atoms& args);
    atoms bool_setting(const attribute<bool>& setting, bool& approved, const atoms& args);
    atoms poll_setting(const atoms& args);
    atoms sweep_ticks_setting(const atoms& args);
    void set_fw_latest(const atoms& args);
    void set_fastrx_fw(const atoms& args);

    // ---- port classification (connection/port_classification.h)
    static bool is_pellan(std::string_view name);
    bool port_is_candidate(const midi::port_information& port) const;

    // ---- auto-connect (connection/auto_connect.cpp)
    void connect_command();
    void auto_connect();
    void scan_devices();
    // A record just opened: its hosted flag, its connect line, and its Identity Request.
    void start_device(int index, const midi::output_port& output, const midi::input_port& input,
                      bool matched);
    void post_probe_summary(int probed);

    // ---- plug-and-play monitoring (connection/monitoring.cpp)
    void start_monitoring();
    void ensure_observer();
    std::string snapshot();
    void poll_tick();
    void liveness_probe();
    // The output queue tells the heartbeat of each Identity Request it releases.
    void note_request_sent(vdev& d);

    // ---- replug (connection/replug.cpp)
    void note_removed_port(const std::string& name);
    bool handles_gone();
    void note_send_through(std::int32_t device);
    bool note_send_failure(std::int32_t device);

    // ---- reopening ports whose open failed (connection/reopen.cpp)
    void retry_failed_opens();
    std::vector<std::string> failed_open_lines() const;

    // ---- device counts (connection/device_counts.cpp)
    void update_counts(bool force);
    void reset_counts();

    // ---- device registry (devices/registry.cpp)
    int open_device(const midi::output_port& output, const midi::input_port& in_port);
    // The same, throwing what the MIDI layer threw.
    int append_device(const midi::output_port& output, const midi::input_port& in_port);
    void close_all();
    bool valid_device(std::int32_t device) const {
        return device >= 0 && device < static_cast<std::int32_t>(m_devices.size());
    }

    // ---- inbound routing (devices/inbound.cpp)
    // The input side of a device or the aux port: SysEx kept, clock and active sensing dropped.
    midi::input_configuration inbound_configuration(int device, std::uint32_t generation);
    void handle_incoming(int device, const midi::message& message, std::uint32_t generation);
    void drain();
    void discard_device_messages();

    // ---- identity (devices/identity.cpp)
    void parse_identity(int device, const std::vector<int>& bytes);

    // ---- connect handshake (devices/handshake.cpp)
    void schedule_connect_bursts(int device);
    void do_connect_burst(int device);
    void connect_all();
    void connect_tick();
    void reset_handshake();

    // ---- frames (display/frames.cpp)
    static std::vector<std::uint8_t> build_legacy(char prefix, std::string_view text);
    std::vector<std::uint8_t> build_for(bool is_v2, char prefix, std::string_view text) const;

    // ---- output queue (display/output_queue.cpp)
    void queue_to(std::int32_t device, const std::vector<std::uint8_t>& bytes, char kind);
    void send_step();
    std::int32_t gap_after(const outmsg& m) const;
    void reset_output_queue();

    // ---- display commands (display/display_commands.cpp)
    void show_song(char prefix, const std::string& text);
    void broadcast_legacy(char prefix, const std::string& text);
    void broadcast_flash();
    void send_norva_message(const atoms& args);
    void send_transport(const atoms& args);
    void send_sysex(const atoms& args);
    bool is_display(std::int32_t device) const {
        return valid_device(device) && m_devices[device]->code == devices::floor_norva_code;
    }

    // ---- auxiliary port (auxport/aux_port.cpp)
    void open_aux(const atoms& args);
    void send_aux(const atoms& args);
    void close_aux();
    void release_aux();
    void open_aux_pair(const midi::input_port& in_port, const midi::output_port& out_port);

    // ---- the aux port across a replug (auxport/aux_replug.cpp)
    void note_aux_removed(const std::string& name);
    void heal_aux(bool ports_listed);
    void reopen_aux();
    std::string aux_waiting_note() const;

    // ---- diagnostics (source/projects/korvane.norva/diagnostics.cpp)
    void post_version();
    void post_status();
    void list_ports();

    // ---- argument text (host/atom_text.h)
    static std::string atom_str(const atom& a);
    static std::string atoms_to_text(const atoms& args);
};
