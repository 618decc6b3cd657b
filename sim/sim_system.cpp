// The simulated system: its rig, the host directives, inspection, and ports sending to the host.
#include "sim/sim_impl.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace sim {
namespace {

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
    : clock{std::move(s)} {
    for (auto& setup : r.ports) {
        port_state p;
        p.present = setup.plugged;
        if (setup.device && setup.device->kind == "display") p.display.emplace(*setup.device);
        p.setup = std::move(setup);
        ports.push_back(std::move(p));
    }
}

port_state& system::impl::named(std::string_view name) {
    return const_cast<port_state&>(std::as_const(*this).named(name));
}

const port_state& system::impl::named(std::string_view name) const {
    for (const auto& p : ports)
        if (p.setup.name == name) return p;
    throw std::invalid_argument{"no port named \"" + std::string{name} + "\" in the rig"};
}

midi::port_information system::impl::describe(std::size_t index) const {
    const auto& p = ports[index];
    midi::port_information info;
    info.port_name = p.setup.name;
    info.device_name = p.setup.model;
    info.display_name = p.setup.display;
    info.manufacturer = p.setup.manufacturer;
    info.api = "sim";
    info.handle = (std::uint64_t{p.epoch} << 32) | (index + 1);
    return info;
}

std::size_t system::impl::resolve(const midi::port_information& port, side s) const {
    const auto not_present = [&] {
        return std::runtime_error{"port \"" + port.port_name + "\" is not present"};
    };
    std::optional<std::size_t> index;
    std::optional<std::uint32_t> epoch;
    const auto slot = port.handle & 0xFFFFFFFFu;
    if (port.api == "sim" && slot >= 1 && slot <= ports.size() &&
        ports[slot - 1].setup.name == port.port_name) {
        index = slot - 1;
        epoch = static_cast<std::uint32_t>(port.handle >> 32);
    } else {
        // A description made by hand: find the port by its name.
        for (std::size_t i = 0; i < ports.size() && !index; ++i)
            if (ports[i].setup.name == port.port_name) index = i;
    }
    if (!index) throw not_present();
    const auto& p = ports[*index];
    if (!p.present || (epoch && *epoch != p.epoch)) throw not_present();
    if (s == side::input ? !p.has_input() : !p.has_output())
        throw std::runtime_error{"port \"" + port.port_name + "\" has no " +
                                 (s == side::input ? "input" : "output")};
    if (!p.open_fault.empty()) throw std::runtime_error{p.open_fault};
    return *index;
}

void system::impl::check_listing() const {
    if (!listing_fault.empty()) throw std::runtime_error{listing_fault};
}

std::function<void(const std::string&, const bytes&)> system::impl::host_sent_listener() const {
    return owner ? owner->on_host_sent : nullptr;
}

std::function<void(const std::string&, const bytes&)> system::impl::port_sent_listener() const {
    return owner ? owner->on_port_sent : nullptr;
}

void system::impl::send_later(double delay_ms, std::size_t port, std::uint32_t epoch, bytes message) {
    if (!clock.after) {
        deliver(port, epoch, message);
        return;
    }
    clock.after(delay_ms, [weak = weak_from_this(), port, epoch, message = std::move(message)] {
        if (const auto self = weak.lock()) self->deliver(port, epoch, message);
    });
}

void system::impl::deliver(std::size_t port, std::uint32_t epoch, const bytes& message) {
    std::vector<open_input> targets;
    std::string name;
    std::function<void(const std::string&, const bytes&)> listener;
    {
        std::lock_guard lock{mutex};
        const auto& p = ports[port];
        if (!p.live(epoch) || !p.has_input()) return;
        name = p.setup.name;
        listener = port_sent_listener();
        for (const auto& in : inputs)
            if (in.port == port && in.epoch == epoch) targets.push_back(in);
    }
    if (listener) listener(name, message);
    const auto stamp = static_cast<std::int64_t>(std::llround(now() * 1e6)); // nanoseconds, as libremidi
    for (const auto& t : targets) {
        t.core->gate.run(t.session, [&] {
            const auto& c = t.core->config;
            if (!c.on_message || filtered(c, message)) return;
            c.on_message(midi::message{message, stamp});
        });
    }
}

system::system(rig r, scheduler s)
    : m_impl{std::make_shared<impl>(std::move(r), std::move(s))} {
    m_impl->owner = this;
}

system::~system() {
    std::lock_guard lock{m_impl->mutex};
    m_impl->owner = nullptr;
}

namespace {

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
    hot_plug_news news;
    {
        std::lock_guard lock{m_impl->mutex};
        auto& p = m_impl->named(port);
        if (p.present) return;
        p.present = true;
        if (p.display) p.display->power_on();
        news = news_of(*m_impl, static_cast<std::size_t>(&p - m_impl->ports.data()));
    }
    news.tell(true);
}

void system::unplug(std::string_view port) {
    hot_plug_news news;
    {
        std::lock_guard lock{m_impl->mutex};
        auto& p = m_impl->named(port);
        if (!p.present) return;
        news = news_of(*m_impl, static_cast<std::size_t>(&p - m_impl->ports.data()));
        p.present = false;
        ++p.epoch;
    }
    news.tell(false);
}

void system::silence(std::string_view port) {
    std::lock_guard lock{m_impl->mutex};
    if (auto& p = m_impl->named(port); p.display) p.display->silence();
}

void system::revive(std::string_view port) {
    std::lock_guard lock{m_impl->mutex};
    if (auto& p = m_impl->named(port); p.display) p.display->revive();
}

void system::reboot(std::string_view port) {
    bytes announcement;
    double delay = 0;
    std::size_t index = 0;
    std::uint32_t epoch = 0;
    {
        std::lock_guard lock{m_impl->mutex};
        auto& p = m_impl->named(port);
        if (!p.present || !p.display) return; // an unpowered or absent display cannot restart
        announcement = p.display->reboot();
        delay = p.display->reply_ms();
        index = static_cast<std::size_t>(&p - m_impl->ports.data());
        epoch = p.epoch;
    }
    m_impl->send_later(delay, index, epoch, std::move(announcement));
}

void system::send_from_port(std::string_view port, bytes message) {
    std::size_t index = 0;
    std::uint32_t epoch = 0;
    {
        std::lock_guard lock{m_impl->mutex};
        auto& p = m_impl->named(port);
        if (!p.present || message.empty()) return; // an absent port sends nothing
        index = static_cast<std::size_t>(&p - m_impl->ports.data());
        epoch = p.epoch;
    }
    m_impl->send_later(0, index, epoch, std::move(message));
}

void system::fail_open(std::string_view port, std::string text) {
    std::lock_guard lock{m_impl->mutex};
    m_impl->named(port).open_fault = std::move(text);
}

void system::fail_send(std::string_view port, std::string text) {
    std::lock_guard lock{m_impl->mutex};
    m_impl->named(port).send_fault = std::move(text);
}

void system::fail_listing(std::string text) {
    std::lock_guard lock{m_impl->mutex};
    m_impl->listing_fault = std::move(text);
}

std::vector<bytes> system::received(std::string_view port) const {
    std::lock_guard lock{m_impl->mutex};
    return m_impl->named(port).received;
}

void system::clear_received() {
    std::lock_guard lock{m_impl->mutex};
    for (auto& p : m_impl->ports)
        p.received.clear();
}

std::optional<display_state> system::display(std::string_view port) const {
    std::lock_guard lock{m_impl->mutex};
    const auto& p = m_impl->named(port);
    if (!p.display) return std::nullopt;
    return p.display->state();
}

int system::open_handles() const {
    std::lock_guard lock{m_impl->mutex};
    return static_cast<int>(m_impl->inputs.size()) + m_impl->open_outputs;
}

std::vector<std::string> system::port_names() const {
    std::lock_guard lock{m_impl->mutex};
    std::vector<std::string> names;
    for (const auto& p : m_impl->ports)
        names.push_back(p.setup.name);
    return names;
}

} // namespace sim
