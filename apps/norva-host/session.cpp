/*
 * Builds one run in dependency order and takes it down again. The constructor makes the runtime,
 * then the printer that may read its clock, then the MIDI system, and last the module and its box;
 * events reach the printer through callbacks that hold a reference to it. send() and apply() then
 * carry script lines to the box and the simulator, and finish() settles what is left. Standard
 * exceptions from the MIDI and loading steps leave the constructor as setup_error.
 */
#include "apps/norva-host/session.h"

#include "apps/norva-host/input_file.h"
#include "apps/norva-host/module_path.h"
#include "apps/norva-host/system_midi.h"
#include "midi/system.h"
#include "sim/sim_system.h"

#include <iostream>

namespace norva_host {
namespace {

std::shared_ptr<sim::system> make_simulator(const options& o, runtime::runtime& rt, printer& out) {
    sim::rig rig;
    try {
        rig = o.rig_path.empty() ? sim::default_rig() : sim::parse_rig(read_input_file(o.rig_path, "rig"));
    } catch (const input_error& e) {
        throw setup_error{e.what()};
    } catch (const std::exception& e) {
        throw setup_error{o.rig_path + ": " + e.what()};
    }
    sim::scheduler clock;
    // Both clock functions go to the runtime, so simulated delays follow whichever clock the run
    // uses.
    clock.now = [&rt] { return rt.now_ms(); };
    clock.after = [&rt](double ms, std::function<void()> event) { rt.at(ms, std::move(event)); };
    auto system = std::make_shared<sim::system>(std::move(rig), clock);
    system->on_host_sent = [&out](const std::string& port, const sim::bytes& bytes) {
        out.line(midi_line(true, port, bytes));
    };
    system->on_port_sent = [&out](const std::string& port, const sim::bytes& bytes) {
        out.line(midi_line(false, port, bytes));
    };
    return system;
}

} // namespace

session::session(const options& resolved)
    : m_options{resolved} {
    // clock, and midi further down, must hold a value by now: both are dereferenced.
    const bool virtual_clock = *m_options.clock == clock_choice::virtual_time;
    m_runtime = std::make_unique<runtime::runtime>(virtual_clock ? runtime::clock_mode::virtual_time
                                                                 : runtime::clock_mode::real);
    auto& rt = *m_runtime;
    m_printer = std::make_unique<printer>(
        std::cout, m_options.timestamps ? std::function<double()>{[&rt] { return rt.now_ms(); }}
                                        : std::function<double()>{});
    auto& out = *m_printer;

    // The MIDI system first: the rig is checked before anything is loaded.
    std::shared_ptr<midi::backend::system> midi_system;
    if (*m_options.midi == midi_choice::sim) {
        m_sim = make_simulator(m_options, rt, out);
        midi_system = m_sim;
    } else {
        try {
            midi_system = make_system_midi(m_options.midi_api);
        } catch (const std::exception& e) {
            throw setup_error{e.what()};
        }
    }

    // Set before the module loads and the box is made, so that what either reports on the way is
    // printed.
    rt.on_outlet([&out](const c74::min::object_base&, std::size_t n, const c74::min::atoms& values) {
        out.line(outlet_line(n, values));
    });
    rt.on_console([&out](const c74::min::object_base&, c74::min::line_kind kind, const std::string& text) {
        out.line(console_line(kind, text));
    });

    try {
        rt.load_module(m_options.external_path.empty() ? default_module_path() : m_options.external_path);
        // In place before the box exists, for whatever the box does as it is created.
        midi::set_system(midi_system);
        m_box = rt.create_box(box_text(m_options.box_args));
    } catch (const std::exception& e) {
        // The destructor does not run when a constructor throws, so the system is taken out here.
        midi::set_system(nullptr);
        throw setup_error{e.what()};
    }
}

session::~session() {
    m_box.reset();
    // Stop the scheduler before the rig goes: no device may answer into a destroyed simulator.
    m_runtime.reset();
    midi::set_system(nullptr);
    // The callbacks refer to the printer; another owner of the simulator could otherwise still
    // call it.
    if (m_sim) m_sim->on_host_sent = m_sim->on_port_sent = nullptr;
    m_sim.reset();
}

void session::send(const message& m) {
    m_box->send(m.selector, m.args);
}

void session::apply(const directive& d) {
    if (!m_sim) throw std::runtime_error{directive_name(d.kind) + " needs the simulator (--midi sim)"};
    std::string drawing;
    try {
        drawing = norva_host::apply(d, *m_sim);
    } catch (const std::exception& e) {
        throw std::runtime_error{directive_name(d.kind) + ": " + e.what()};
    }
    if (!drawing.empty()) draw(std::move(drawing));
}

void session::finish() {
    // Due work runs first, so that the displays show its effects.
    m_runtime->run_pending();
    // A script that ends on !show has drawn these displays already.
    if (m_options.show && m_sim) {
        auto drawing = m_sim->draw_displays();
        if (drawing != m_last_drawing) draw(std::move(drawing));
    }
    // send() dereferences m_box, so nothing may be sent after this.
    m_box.reset();
}

void session::draw(std::string drawing) {
    m_printer->block(drawing);
    m_last_drawing = std::move(drawing);
}

} // namespace norva_host
