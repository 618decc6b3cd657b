// The simulator's observer, input and output: the backend objects behind midi::observer,
// midi::midi_in and midi::midi_out.
#include "sim/sim_impl.h"

#include <algorithm>
#include <stdexcept>

namespace sim {
namespace {

using impl_ptr = std::shared_ptr<system::impl>;

// Lists ports and, if its configuration has callbacks, is registered for hot-plug events. The
// simulator holds the core only weakly, so a registration does not keep it alive.
class sim_observer final : public midi::backend::observer_api {
public:
    sim_observer(impl_ptr s, midi::observer_configuration config)
        : m_sim{std::move(s)}
        , m_core{std::make_shared<observer_core>()} {
        m_core->config = std::move(config);
        // Opened before the core is registered, so whoever finds it in the list also finds a valid
        // session number.
        m_core->session = m_core->gate.open();
        std::lock_guard lock{m_sim->mutex};
        if (!m_sim->observer_fault.empty()) throw std::runtime_error{m_sim->observer_fault};
        m_sim->check_listing(); // as a real observer, which lists the ports when it is made
        // Comes last: if a check above throws, the destructor will not run, and nothing has been
        // registered that would need removing.
        if (m_core->config.has_callbacks()) m_sim->observers.push_back(m_core);
    }

    ~sim_observer() override {
        {
            std::lock_guard lock{m_sim->mutex};
            auto& list = m_sim->observers;
            // Also sweeps out entries whose core has already gone.
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const auto& w) { return w.expired() || w.lock() == m_core; }),
                       list.end());
        }
        // Done after the mutex is released: a running callback may itself list ports, which takes
        // that mutex, and waiting for it here with the mutex held would deadlock.
        m_core->gate.close(); // waits for a hot-plug callback still running elsewhere
    }

    std::vector<midi::input_port> get_input_ports() const override {
        return list<midi::input_port>(side::input);
    }
    std::vector<midi::output_port> get_output_ports() const override {
        return list<midi::output_port>(side::output);
    }

private:
    // Gives the ports that are plugged in, have the wanted side and are of a kind the
    // configuration tracks. A port with direction both appears in the input list and in the output
    // list.
    template <class Port>
    std::vector<Port> list(side s) const {
        std::lock_guard lock{m_sim->mutex};
        m_sim->check_listing();
        std::vector<Port> found;
        for (std::size_t i = 0; i < m_sim->ports.size(); ++i) {
            const auto& p = m_sim->ports[i];
            const bool has_side = s == side::input ? p.has_input() : p.has_output();
            if (p.present && has_side && m_core->tracks(p.setup)) found.push_back(Port{m_sim->describe(i)});
        }
        return found;
    }

    impl_ptr m_sim;
    std::shared_ptr<observer_core> m_core;
};

// Receives through its core, which the simulator's list of inputs shares, so a delivery under way
// keeps the callback's configuration alive even if this object is destroyed.
class sim_input final : public midi::backend::midi_in_api {
public:
    sim_input(impl_ptr s, midi::input_configuration config)
        : m_sim{std::move(s)}
        , m_core{std::make_shared<input_core>()} {
        m_core->config = std::move(config);
    }
    ~sim_input() override { close_port(); }

    void open_port(const midi::input_port& port, std::string_view) override {
        if (m_open) throw std::runtime_error{"midi_in: a port is already open"};
        // The gate opens first because a delivery may come as soon as the entry is in the list.
        // Each opening gets a new number: after a close and a second open the session is 2, and a
        // late run for session 1 is refused.
        const auto session = m_core->gate.open();
        try {
            std::lock_guard lock{m_sim->mutex};
            const auto index = m_sim->resolve(port, side::input);
            m_sim->inputs.push_back({m_core, index, m_sim->ports[index].epoch, session});
        } catch (...) {
            // The port was refused, so the gate is shut again and the object stays closed, ready
            // for another attempt.
            m_core->gate.close();
            throw;
        }
        m_open = true;
    }

    void close_port() override {
        if (!m_open) return;
        {
            std::lock_guard lock{m_sim->mutex};
            auto& list = m_sim->inputs;
            // Taking the entry out stops new deliveries from finding this input; closing the gate
            // afterwards deals with those that had already found it.
            list.erase(
                std::remove_if(list.begin(), list.end(), [&](const auto& in) { return in.core == m_core; }),
                list.end());
        }
        m_core->gate.close(); // waits for a delivery still running elsewhere
        m_open = false;
    }

private:
    impl_ptr m_sim;
    std::shared_ptr<input_core> m_core;
    bool m_open = false;
};

// Has no callback and so needs no gate; the simulator's mutex guards its port and epoch too. Its
// own address marks its entry in the list of outputs, which is why the destructor must close the
// port.
class sim_output final : public midi::backend::midi_out_api {
public:
    explicit sim_output(impl_ptr s)
        : m_sim{std::move(s)} {}
    ~sim_output() override { close_port(); }

    void open_port(const midi::output_port& port, std::string_view) override {
        std::lock_guard lock{m_sim->mutex};
        if (m_port) throw std::runtime_error{"midi_out: a port is already open"};
        const auto index = m_sim->resolve(port, side::output);
        m_port = index;
        // Remembers which plugging of the port this handle belongs to. If it was opened at epoch 0
        // and the port is unplugged and plugged in again, the port is at 1 and sending fails until
        // the handle is closed and opened anew.
        m_epoch = m_sim->ports[index].epoch;
        m_sim->outputs.push_back({this, index, m_epoch});
    }

    void close_port() override {
        std::lock_guard lock{m_sim->mutex};
        if (!m_port) return;
        m_port.reset();
        auto& list = m_sim->outputs;
        list.erase(
            std::remove_if(list.begin(), list.end(), [&](const auto& out) { return out.owner == this; }),
            list.end());
    }

    void send_message(const unsigned char* data, std::size_t size) override {
        if (size == 0) throw std::runtime_error{"midi_out: empty message"};
        const bytes message(data, data + size);
        // Asked for before the mutex is taken, since the scheduler must not be called with it
        // held.
        const double now = m_sim->now();
        std::string name;
        std::function<void(const std::string&, const bytes&)> listener;
        std::optional<bytes> answer;
        double answer_delay = 0;
        std::size_t index = 0;
        std::uint32_t epoch = 0;
        {
            std::lock_guard lock{m_sim->mutex};
            if (!m_port) throw std::runtime_error{"midi_out: no port is open"};
            index = *m_port;
            epoch = m_epoch;
            auto& p = m_sim->ports[index];
            if (!p.live(epoch)) throw std::runtime_error{"port \"" + p.setup.name + "\" has gone"};
            if (!p.send_fault.empty()) throw std::runtime_error{p.send_fault};
            // Recorded before the display sees it, so a message that a busy display loses still
            // counts as received by the port.
            p.received.push_back(message);
            name = p.setup.name;
            // The listener and name are copied out so that the call can be made after the mutex is
            // released; a listener may then use the simulator itself.
            listener = m_sim->host_sent_listener();
            if (p.display) {
                answer = p.display->receive(message, now);
                answer_delay = p.display->reply_ms();
            }
        }
        // The listener runs before the answer is sent, so it sees the request first even when the
        // answer goes out at once.
        if (listener) listener(name, message);
        // Carries the epoch of the send: if the port is unplugged during the delay, the answer is
        // dropped, even if the port is back by then.
        if (answer) m_sim->send_later(answer_delay, index, epoch, std::move(*answer));
    }

private:
    impl_ptr m_sim;
    std::optional<std::size_t> m_port;
    std::uint32_t m_epoch = 0;
};

} // namespace

// Each object made here and below shares the simulator's state, so it can outlive the system that
// made it.
std::unique_ptr<midi::backend::observer_api> system::make_observer(midi::observer_configuration config) {
    return std::make_unique<sim_observer>(m_impl, std::move(config));
}

std::unique_ptr<midi::backend::midi_in_api> system::make_input(midi::input_configuration config) {
    return std::make_unique<sim_input>(m_impl, std::move(config));
}

std::unique_ptr<midi::backend::midi_out_api> system::make_output(midi::output_configuration) {
    return std::make_unique<sim_output>(m_impl);
}

} // namespace sim
