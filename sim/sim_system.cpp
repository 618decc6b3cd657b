// The simulated system: its rig, the host directives, inspection, and ports sending to the host.
#include "sim/sim_impl.h"

#include "midi/port_busy.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace sim {
namespace {

// Counted per thread, so a delivery on one thread leaves delivering() false on the others. A count
// rather than a flag: when deliveries nest on one thread, the end of the inner one must not hide
// the outer one.
thread_local int t_delivering = 0;

struct delivery_scope {
    delivery_scope() { ++t_delivering; }
    ~delivery_scope() { --t_delivering; }
    delivery_scope(const delivery_scope&) = delete;
    delivery_scope& operator=(const delivery_scope&) = delete;
};

// The message must not be empty, because front() is read unchecked. Only these three first bytes
// can be filtered: 0xF8 obeys ignore_timing, while a transport Start (0xFA) passes whatever the
// configuration says.
bool filtered(const midi::input_configuration& c, const bytes& m) {
    switch (m.front()) {
    case 0xF0:
        return c.ignore_sysex;
    case 0xF8:
        return c.ignore_timing;
    case 0xFE:
        return c.ignore_sensing;
    default:
        return false;
    }
}

// One entry's change, gathered under the lock and told after its release. The shared pointers keep
// each watcher alive in between, and the port description is a copy, so tell() reads nothing that
// the lock guards.
struct hot_plug_news {
    std::vector<std::shared_ptr<observer_core>> watchers;
    midi::port_information port;
    bool input = false, output = false;

    void tell(bool added) const {
        const midi::input_port in{port};
        const midi::output_port out{port};
        for (const auto& w : watchers) {
            w->gate.run(w->session, [&] {
                const auto& c = w->config;
                if (input && added && c.input_added) c.input_added(in);
                if (input && !added && c.input_removed) c.input_removed(in);
                if (output && added && c.output_added) c.output_added(out);
                if (output && !added && c.output_removed) c.output_removed(out);
            });
        }
    }
};

} // namespace

system::impl::impl(rig r, scheduler s)
    : clock{std::move(s)}
    , exclusive{r.exclusive} {
    for (auto& setup : r.ports) {
        port_state p;
        p.present = setup.plugged;
        // The display is built from the setup's device, so this has to come before the setup is
        // moved into the port.
        if (setup.device && setup.device->kind == "display") p.display.emplace(*setup.device);
        p.setup = std::move(setup);
        ports.push_back(std::move(p));
    }
}

// Indices come in rig order and the list is never empty, as an unknown name throws. It takes no
// lock itself; the callers in this file hold the mutex.
std::vector<std::size_t> system::impl::named(std::string_view name) const {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i].setup.name == name) found.push_back(i);
    if (found.empty()) throw std::invalid_argument{"no port named \"" + std::string{name} + "\" in the rig"};
    return found;
}

midi::port_information system::impl::describe(std::size_t index) const {
    const auto& p = ports[index];
    midi::port_information info;
    info.port_name = p.setup.name;
    info.device_name = p.setup.model;
    info.display_name = p.setup.display;
    info.manufacturer = p.setup.manufacturer;
    info.api = "sim";
    // The epoch fills the upper 32 bits and the index plus one the lower, so a lower half of 0
    // never names an entry. Index 2 in epoch 1 gives 4294967296 + 3 = 4294967299, which resolve()
    // splits back into index 2 and epoch 1.
    info.handle = (std::uint64_t{p.epoch} << 32) | (index + 1);
    return info;
}

// Turns a description into the index of an entry that may be opened on this side, or throws. The
// checks run in a fixed order: presence, side, open fault, then busy, so an absent port reports
// its absence even when a fault is set on it.
std::size_t system::impl::resolve(const midi::port_information& port, side s) const {
    const auto has_side = [s](const port_state& p) {
        return s == side::input ? p.has_input() : p.has_output();
    };
    std::optional<std::size_t> index;
    std::optional<std::uint32_t> epoch;
    const auto slot = port.handle & 0xFFFFFFFFu;
    // The handle counts only if the entry it points at also has the description's name; otherwise
    // the search goes by name.
    if (port.api == "sim" && slot >= 1 && slot <= ports.size() &&
        ports[slot - 1].setup.name == port.port_name) {
        index = slot - 1;
        epoch = static_cast<std::uint32_t>(port.handle >> 32);
    } else {
        // A description made by hand: find the port by its name, preferring an entry that can open.
        for (std::size_t i = 0; i < ports.size(); ++i) {
            if (ports[i].setup.name != port.port_name) continue;
            // The first match is kept until an entry that is present and has the side turns up,
            // and that one is not replaced again. If no entry qualifies, the first match stays and
            // the checks below choose the error.
            if (!index || (ports[i].present && has_side(ports[i]) &&
                           !(ports[*index].present && has_side(ports[*index]))))
                index = i;
        }
    }
    const auto not_present = [&] {
        return std::runtime_error{"port \"" + port.port_name + "\" is not present"};
    };
    if (!index) throw not_present();
    const auto& p = ports[*index];
    // A description from before an unplug is refused even once the port is back, since its epoch
    // is older. One found by name carries no epoch, so presence alone decides.
    if (!p.present || (epoch && *epoch != p.epoch)) throw not_present();
    if (!has_side(p))
        throw std::runtime_error{"port \"" + port.port_name + "\" has no " +
                                 (s == side::input ? "input" : "output")};
    if (!p.open_fault.empty()) throw std::runtime_error{p.open_fault};
    // Busy is judged per side: an open input does not stop the output of the same entry from
    // opening.
    if (exclusive && live_handles(*index, s) > 0)
        throw midi::port_busy{"port \"" + port.port_name + "\" is busy: another client has it open"};
    return *index;
}

// Handles from an earlier epoch are left out, so one still held across an unplug and replug does
// not make an exclusive port busy.
int system::impl::live_handles(std::size_t port, side s) const {
    const auto epoch = ports[port].epoch;
    const auto here = [&](const auto& h) { return h.port == port && h.epoch == epoch; };
    return s == side::input ? static_cast<int>(std::count_if(inputs.begin(), inputs.end(), here))
                            : static_cast<int>(std::count_if(outputs.begin(), outputs.end(), here));
}

void system::impl::check_listing() const {
    if (!listing_fault.empty()) throw std::runtime_error{listing_fault};
}

// An entry with its own input answers there alone. An output-only entry answers through every
// entry of its name that has an input, which may be none.
std::vector<std::size_t> system::impl::answering_inputs(std::size_t port) const {
    if (ports[port].has_input()) return {port};
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i].setup.name == ports[port].setup.name && ports[i].has_input()) found.push_back(i);
    return found;
}

// Returns a copy, so the caller can release the lock before calling it. It is empty once the
// system has been destroyed, even if something still holds the impl.
std::function<void(const std::string&, const bytes&)> system::impl::host_sent_listener() const {
    return owner ? owner->on_host_sent : nullptr;
}

std::function<void(const std::string&, const bytes&)> system::impl::port_sent_listener() const {
    return owner ? owner->on_port_sent : nullptr;
}

// Must be called without the mutex held: with no scheduler it delivers at once on this thread,
// whatever the delay, and deliver() takes the mutex.
void system::impl::send_later(double delay_ms, std::size_t port, std::uint32_t epoch, bytes message) {
    if (!clock.after) {
        deliver(port, epoch, message);
        return;
    }
    // The event holds only a weak pointer, so a pending message neither keeps the simulator alive
    // nor runs after it has gone.
    clock.after(delay_ms, [weak = weak_from_this(), port, epoch, message = std::move(message)] {
        if (const auto self = weak.lock()) self->deliver(port, epoch, message);
    });
}

// Picks the receivers under the lock, then calls the listener and the inputs from copies after
// releasing it, so a callback may call back into the system.
void system::impl::deliver(std::size_t port, std::uint32_t epoch, const bytes& message) {
    std::vector<open_input> targets;
    std::string name;
    std::function<void(const std::string&, const bytes&)> listener;
    {
        std::lock_guard lock{mutex};
        // A message scheduled before an unplug is dropped here, even if the port has been plugged
        // in again by the time it is due.
        if (!ports[port].live(epoch)) return;
        bool heard = false;
        for (const auto i : answering_inputs(port)) {
            if (!ports[i].present) continue;
            heard = true;
            for (const auto& in : inputs)
                if (in.port == i && in.epoch == ports[i].epoch) targets.push_back(in);
        }
        // A present answering input is enough to go on, open or not: the listener hears the
        // message even when no handle receives it.
        if (!heard) return;
        name = ports[port].setup.name;
        listener = port_sent_listener();
    }
    if (listener) listener(name, message);
    // The clock is in milliseconds and the stamp in nanoseconds: 12.5 becomes 12500000. It is read
    // once, so all receivers get the same time.
    const auto at_ns = static_cast<std::int64_t>(now() * 1e6);
    for (const auto& t : targets) {
        t.core->gate.run(t.session, [&] {
            const delivery_scope scope; // what a MIDI library runs per message: filter, hand over
            const auto& c = t.core->config;
            if (!c.on_message || filtered(c, message)) return;
            c.on_message(midi::message{message, at_ns});
        });
    }
}

bool delivering() {
    return t_delivering > 0;
}

system::system(rig r, scheduler s)
    : m_impl{std::make_shared<impl>(std::move(r), std::move(s))} {
    m_impl->owner = this;
}

system::~system() {
    std::lock_guard lock{m_impl->mutex};
    // The impl is shared and may outlive this object. Clearing the pointer under the lock makes
    // later listener lookups come back empty instead of reading a destroyed system.
    m_impl->owner = nullptr;
}

namespace {

// Needs the mutex held. It also drops expired observers from the list, then keeps those that track
// this port.
hot_plug_news news_of(system::impl& s, std::size_t index) {
    hot_plug_news news;
    const auto& p = s.ports[index];
    news.port = s.describe(index);
    news.input = p.has_input();
    news.output = p.has_output();
    auto& list = s.observers;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }),
               list.end());
    for (const auto& w : list)
        if (auto o = w.lock(); o && o->tracks(p.setup)) news.watchers.push_back(std::move(o));
    return news;
}

} // namespace

void system::plug(std::string_view port) {
    plug_ports(port, true);
}

void system::unplug(std::string_view port) {
    unplug_ports(port, true);
}

void system::plug_unannounced(std::string_view port) {
    plug_ports(port, false);
}

void system::unplug_unannounced(std::string_view port) {
    unplug_ports(port, false);
}

void system::plug_entry(std::string_view port, std::size_t nth) {
    plug_ports(port, true, nth);
}

void system::unplug_entry(std::string_view port, std::size_t nth) {
    unplug_ports(port, true, nth);
}

namespace {

// Every entry of the name, or its nth alone.
std::vector<std::size_t> entries(const system::impl& s, std::string_view port,
                                 std::optional<std::size_t> nth) {
    auto all = s.named(port);
    if (!nth) return all;
    // nth counts among the entries of the name, not across the rig. If entries 1 and 4 share it,
    // nth 1 gives index 4 and nth 2 throws.
    if (*nth >= all.size())
        throw std::invalid_argument{"no entry #" + std::to_string(*nth) + " of \"" + std::string{port} +
                                    "\""};
    return {all[*nth]};
}

} // namespace

// All entries change under one lock before any observer is told, so a callback that looks at the
// system finds the whole change made. An unknown name or nth throws before anything changes.
void system::plug_ports(std::string_view port, bool announce, std::optional<std::size_t> nth) {
    std::vector<hot_plug_news> news;
    {
        std::lock_guard lock{m_impl->mutex};
        for (const auto i : entries(*m_impl, port, nth)) {
            auto& p = m_impl->ports[i];
            // An entry already plugged in yields no news, so observers do not hear of it twice.
            if (p.present) continue;
            p.present = true;
            if (p.display) p.display->power_on();
            news.push_back(news_of(*m_impl, i));
        }
    }
    if (!announce) return;
    for (const auto& n : news)
        n.tell(true);
}

void system::unplug_ports(std::string_view port, bool announce, std::optional<std::size_t> nth) {
    std::vector<hot_plug_news> news;
    {
        std::lock_guard lock{m_impl->mutex};
        for (const auto i : entries(*m_impl, port, nth)) {
            auto& p = m_impl->ports[i];
            if (!p.present) continue;
            // The news must be taken before the epoch moves on: the removal then carries the same
            // handle as the port had while plugged in. Unplugged in epoch 0, it is reported with
            // epoch 0 and comes back with epoch 1.
            news.push_back(news_of(*m_impl, i));
            p.present = false;
            // Raised at unplug rather than at plug, so old handles, descriptions and delayed
            // messages are out of date at once and stay so after a replug.
            ++p.epoch;
        }
    }
    if (!announce) return;
    for (const auto& n : news)
        n.tell(false);
}

void system::silence(std::string_view port) {
    std::lock_guard lock{m_impl->mutex};
    for (const auto i : m_impl->named(port))
        if (auto& p = m_impl->ports[i]; p.display) p.display->silence();
}

void system::revive(std::string_view port) {
    std::lock_guard lock{m_impl->mutex};
    for (const auto i : m_impl->named(port))
        if (auto& p = m_impl->ports[i]; p.display) p.display->revive();
}

namespace {

// A message noted under the lock and sent after it is released, with the epoch it belongs to.
struct later_send {
    double delay;
    std::size_t port;
    std::uint32_t epoch;
    bytes message;
};

} // namespace

void system::reboot(std::string_view port) {
    std::vector<later_send> announcements;
    {
        std::lock_guard lock{m_impl->mutex};
        for (const auto i : m_impl->named(port)) {
            auto& p = m_impl->ports[i];
            if (!p.present || !p.display) continue; // an unpowered or absent display cannot restart
            // Braced values are evaluated left to right, so the delay is read before the display
            // restarts.
            announcements.push_back({p.display->reply_ms(), i, p.epoch, p.display->reboot()});
        }
    }
    for (auto& a : announcements)
        m_impl->send_later(a.delay, a.port, a.epoch, std::move(a.message));
}

void system::send_from_port(std::string_view port, bytes message) {
    std::vector<later_send> sends;
    {
        std::lock_guard lock{m_impl->mutex};
        for (const auto i : m_impl->named(port)) {
            const auto& p = m_impl->ports[i];
            // An absent port sends nothing; an output-only entry has nothing to send on.
            if (!p.present || !p.has_input() || message.empty()) continue;
            // Each entry that shares the name sends its own copy, so the message cannot be moved
            // here.
            sends.push_back({0, i, p.epoch, message});
        }
    }
    for (auto& s : sends)
        m_impl->send_later(0, s.port, s.epoch, std::move(s.message));
}

// The text stays through unplug and replug until it is set again. It stops new opens only; handles
// already open are left alone.
void system::fail_open(std::string_view port, std::string text) {
    std::lock_guard lock{m_impl->mutex};
    for (const auto i : m_impl->named(port))
        m_impl->ports[i].open_fault = text;
}

void system::fail_send(std::string_view port, std::string text) {
    std::lock_guard lock{m_impl->mutex};
    for (const auto i : m_impl->named(port))
        m_impl->ports[i].send_fault = text;
}

void system::fail_listing(std::string text) {
    std::lock_guard lock{m_impl->mutex};
    m_impl->listing_fault = std::move(text);
}

void system::fail_observer(std::string text) {
    std::lock_guard lock{m_impl->mutex};
    m_impl->observer_fault = std::move(text);
}

// Messages are grouped by entry in rig order, not merged by time. Unplugging a port does not clear
// them.
std::vector<bytes> system::received(std::string_view port) const {
    std::lock_guard lock{m_impl->mutex};
    std::vector<bytes> all;
    for (const auto i : m_impl->named(port)) {
        const auto& r = m_impl->ports[i].received;
        all.insert(all.end(), r.begin(), r.end());
    }
    return all;
}

void system::clear_received() {
    std::lock_guard lock{m_impl->mutex};
    for (auto& p : m_impl->ports)
        p.received.clear();
}

std::vector<display_state> system::displays(std::string_view port) const {
    std::lock_guard lock{m_impl->mutex};
    std::vector<display_state> each;
    // Entries without a display are skipped, so positions here need not match those of
    // open_handles() for the same name.
    for (const auto i : m_impl->named(port))
        if (const auto& p = m_impl->ports[i]; p.display) each.push_back(p.display->state());
    return each;
}

// Finds the first entry that has a display, which need not be the first of the name. A known name
// with no display gives nullopt; an unknown one throws.
std::optional<display_state> system::display(std::string_view port) const {
    std::lock_guard lock{m_impl->mutex};
    for (const auto i : m_impl->named(port))
        if (const auto& p = m_impl->ports[i]; p.display) return p.display->state();
    return std::nullopt;
}

int system::open_handles() const {
    std::lock_guard lock{m_impl->mutex};
    // Counts everything in the two lists, including handles gone dead through an unplug, which the
    // per-port count leaves out.
    return static_cast<int>(m_impl->inputs.size() + m_impl->outputs.size());
}

std::vector<int> system::open_handles(std::string_view port) const {
    std::lock_guard lock{m_impl->mutex};
    std::vector<int> each;
    // An entry open in both directions counts 2.
    for (const auto i : m_impl->named(port))
        each.push_back(m_impl->live_handles(i, side::input) + m_impl->live_handles(i, side::output));
    return each;
}

std::vector<std::string> system::port_names() const {
    std::lock_guard lock{m_impl->mutex};
    std::vector<std::string> names;
    // A shared name keeps its first place: entries A, B, A give A, B.
    for (const auto& p : m_impl->ports)
        if (std::find(names.begin(), names.end(), p.setup.name) == names.end()) names.push_back(p.setup.name);
    return names;
}

} // namespace sim
