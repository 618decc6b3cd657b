/*
 * Builds a simulated MIDI rig and one box on a runtime with a virtual clock, then records what
 * comes out of them. Callbacks set up in the constructor append outlet sends, console lines and
 * port messages to three logs, each entry stamped with the virtual time. Tests act through send
 * and advance, then read filtered copies of the logs. The remaining accessors go through obj() to
 * the object's own state, so they need the box to be open.
 */
#include "tests/support/fixture.h"

#include "platform/runtime/message_line.h"

#include <cstdio>
#include <stdexcept>

extern "C" void ext_main(void* r);

namespace support {

rig_fixture::rig_fixture(const std::string& rig_json, const std::string& box_args)
    : rig_fixture(sim::parse_rig(rig_json.empty() ? R"({"ports":[]})" : rig_json), box_args) {}

rig_fixture::rig_fixture(sim::rig rig, const std::string& box_args)
    : m_runtime{std::make_unique<runtime::runtime>(runtime::clock_mode::virtual_time)} {
    auto& rt = *m_runtime;
    // Both recorders are in place before start() creates the box, so output made while it is being
    // constructed is logged too. At that point m_box is still null, so such sends are recorded but
    // not passed to m_on_outlet.
    rt.on_outlet([this](const c74::min::object_base& from, std::size_t n, const c74::min::atoms& values) {
        m_outlets.push_back({now(), &from, n, values, runtime::format_atoms(values)});
        if (m_on_outlet && m_box && &from == &m_box->object()) m_on_outlet(n, values);
    });
    rt.on_console(
        [this](const c74::min::object_base& from, c74::min::line_kind kind, const std::string& text) {
            m_console.push_back({now(), &from, kind, text});
        });
    sim::scheduler clock;
    // The simulated system takes its time and delayed events from the runtime, so advance() moves
    // the object and the rig together.
    clock.now = [&rt] { return rt.now_ms(); };
    clock.after = [&rt](double ms, std::function<void()> event) { rt.at(ms, std::move(event)); };
    m_sim = std::make_shared<sim::system>(std::move(rig), clock);
    m_sim->on_host_sent = [this](const std::string& port, const sim::bytes& bytes) {
        m_received[port].push_back({now(), bytes});
    };
    // Must come before start(), so that the box finds this rig's system from its first moment.
    midi::set_system(m_sim);
    start(box_args);
}

void rig_fixture::start(const std::string& box_args) {
    ext_main(nullptr);
    m_box = m_runtime->create_box("korvane.norva " + box_args);
}

rig_fixture::~rig_fixture() {
    // The box goes first, while the MIDI system is still installed and the logs can still take
    // what it sends on closing. After an earlier close_box() this does nothing.
    close_box();
    midi::set_system(nullptr);
    // The system is shared and may outlive the fixture, while the callback writes to m_received
    // through this.
    m_sim->on_host_sent = nullptr;
}

norva& rig_fixture::obj() const {
    if (!m_box) throw std::logic_error{"the box was closed"};
    return static_cast<norva&>(m_box->object());
}

void rig_fixture::send(std::string_view line) {
    send(*m_box, line);
}

void rig_fixture::send(const runtime::box& to, std::string_view line) {
    auto atoms = runtime::parse_atoms(line);
    if (atoms.empty()) throw std::invalid_argument{"empty message line"};
    // Copied before the erase shifts the list: "cur hello world" gives the selector cur and the
    // arguments hello and world.
    const c74::min::symbol selector = atoms.front();
    atoms.erase(atoms.begin());
    to.send(selector, atoms);
}

void rig_fixture::send(const c74::min::symbol& selector, const c74::min::atoms& args) {
    m_box->send(selector, args);
}

void rig_fixture::advance(double ms) {
    m_runtime->advance(ms);
}

double rig_fixture::now() const {
    return m_runtime->now_ms();
}

void rig_fixture::close_box() {
    m_box.reset();
}

// The caller owns the new box. obj(), send(line) and the m_on_outlet listener stay with the
// fixture's own box.
std::unique_ptr<runtime::box> rig_fixture::add_box(const std::string& box_args) {
    return m_runtime->create_box("korvane.norva " + box_args);
}

std::vector<outlet_event> rig_fixture::outlet(std::size_t n) const {
    std::vector<outlet_event> events;
    for (const auto& e : m_outlets)
        if (e.outlet == n) events.push_back(e);
    return events;
}

std::vector<std::string> rig_fixture::outlet_lines(std::size_t n) const {
    std::vector<std::string> lines;
    for (const auto& e : m_outlets)
        if (e.outlet == n) lines.push_back(e.text);
    return lines;
}

std::vector<std::string> rig_fixture::console_lines(c74::min::line_kind kind) const {
    std::vector<std::string> lines;
    for (const auto& e : m_console)
        if (e.kind == kind) lines.push_back(e.text);
    return lines;
}

std::vector<double> rig_fixture::post_times(std::string_view prefix) const {
    std::vector<double> times;
    for (const auto& e : m_console)
        if (e.kind == c74::min::line_kind::post && e.text.starts_with(prefix)) times.push_back(e.at);
    return times;
}

// An unknown port yields a shared empty list and adds no map entry. That reference stays empty
// even if the port receives something later, so call again after advancing.
const std::vector<port_message>& rig_fixture::received(const std::string& port) const {
    static const std::vector<port_message> none;
    const auto it = m_received.find(port);
    return it == m_received.end() ? none : it->second;
}

std::vector<sim::bytes> rig_fixture::received_bytes(const std::string& port) const {
    std::vector<sim::bytes> list;
    for (const auto& m : received(port))
        list.push_back(m.bytes);
    return list;
}

void rig_fixture::clear() {
    m_outlets.clear();
    m_console.clear();
    m_received.clear();
}

std::size_t rig_fixture::record_count() const {
    return obj().m_devices.size();
}

norva::vdev& rig_fixture::record(std::size_t index) const {
    return *obj().m_devices.at(index);
}

// The list holds pointers, so the returned reference stays valid when more records are added.
norva::vdev& rig_fixture::add_record() const {
    return *obj().m_devices.emplace_back(std::make_unique<norva::vdev>());
}

bool rig_fixture::output_idle() const {
    return obj().m_outq.empty() && !obj().m_send_armed;
}

std::size_t rig_fixture::queued() const {
    return obj().m_outq.size();
}

bool rig_fixture::polling() const {
    return obj().m_polling;
}

bool rig_fixture::poll_tick_pending() const {
    return c74::min::hosting::pending(obj().m_poll_timer);
}

std::int32_t rig_fixture::sweep_count() const {
    return obj().m_sweep_count;
}

std::uint32_t rig_fixture::generation() const {
    return obj().m_generation;
}

bool rig_fixture::has_observer() const {
    return obj().m_observer != nullptr;
}

bool rig_fixture::connect_bursts_idle() const {
    return obj().m_connect_pending.empty() && !c74::min::hosting::pending(obj().m_connect_timer);
}

std::vector<std::int32_t> rig_fixture::connect_pending() const {
    return obj().m_connect_pending;
}

std::size_t rig_fixture::inbox_size() const {
    return obj().m_inbox.size();
}

void rig_fixture::strand_pending_work() const {
    auto& o = obj();
    // This replaces the owed bursts, while the message below joins the end of the queue. Only the
    // flag is set and no timer is started here, so output_idle() stays false until the object
    // itself clears this state.
    o.m_connect_pending = {0, 2};
    o.m_outq.push_back({0, {0xF0, 0xF7}, 'b'});
    o.m_send_armed = true;
}

std::array<std::int32_t, 4> rig_fixture::last_counts() const {
    return obj().m_last_counts;
}

std::string rig_fixture::aux_port_name() const {
    return obj().m_aux_name;
}

bool rig_fixture::aux_port_open() const {
    return obj().m_aux_in || obj().m_aux_out;
}

std::vector<norva::outmsg> rig_fixture::queued_messages() const {
    return {obj().m_outq.begin(), obj().m_outq.end()};
}

std::vector<std::string> rig_fixture::remembered_titles() const {
    return {obj().m_prev_title, obj().m_cur_title, obj().m_next_title};
}

} // namespace support
