// The device list: grows only by open_device, emptied only as a whole by close_all.
#include "connection/open_failure.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <exception>
#include <memory>
#include <vector>

int norva::open_device(const midi::output_port& output, const midi::input_port& in_port) {
    try {
        return append_device(output, in_port);
    } catch (const std::exception& e) {
        cerr << "open_device failed: " << connection::open_failure_text(e) << endl;
        return -1;
    }
}

int norva::append_device(const midi::output_port& output, const midi::input_port& in_port) {
    auto d = std::make_unique<vdev>();
    d->name = output.port_name;
    d->out_port = output;
    d->in_port = in_port;
    const int index = static_cast<int>(m_devices.size());

    // Should an open throw, the half-built record goes, and with it whatever it had opened.
    d->out = std::make_unique<midi::midi_out>();
    d->out->open_port(output, "libremidi output");

    // Its messages carry its own index and generation: the callback reads no record.
    d->in = std::make_unique<midi::midi_in>(inbound_configuration(index, m_generation));
    d->in->open_port(in_port, "libremidi input");

    m_devices.push_back(std::move(d));
    return index;
}

void norva::close_all() {
    // First, so that anything the old inputs queued, now or while closing, is stale for the drain.
    ++m_generation;

    for (auto& d : m_devices) {
        try {
            if (d->in) d->in->close_port();
        } catch (...) {
        }
        try {
            if (d->out) d->out->close_port();
        } catch (...) {
        }
    }
    while (!m_devices.empty())
        m_devices.pop_back();

    discard_device_messages();
    reset_output_queue();
    reset_handshake();
    reset_counts();
    m_replug.reset();       // the handles it speaks of are closed
    m_failed_opens.clear(); // the next connection lists the ports afresh
}
