#pragma once
// Counts what the MIDI library's threads allocate and how often they take or wait for a mutex, for
// the tests that hold the input path to allocating nothing and waiting for nobody.
//
// A thread is watched while the simulator delivers a message on it (sim::delivering()), or for
// good once it has delivered through a marking_system: a JACK process thread, whose whole cycle
// (JACK's and libremidi's work included) then counts. Only between start() and stop().
#include "devices/inbound_queue.h"
#include "midi/backend.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace midi_probe {

struct counts {
    long allocations = 0; // operator new, every form
    long frees = 0;       // operator delete, every form
    long locks = 0;       // pthread_mutex_lock calls, where sees_locks()
    long lock_waits = 0;  // of those, the ones that found the mutex held and waited
};

void start();
counts stop();

// Whether this build sees mutex locks: Linux without a sanitizer, which would intercept them
// first. Elsewhere locks and lock_waits stay 0.
bool sees_locks();

using bytes = std::vector<unsigned char>;

// A SysEx of that many bytes, framing included.
inline bytes sysex(std::size_t size) {
    bytes m(size, 0x11);
    m.front() = 0xF0;
    m.back() = 0xF7;
    return m;
}

// What a controller and a display send on stage, `rounds` times over: notes, controllers, program
// changes, Identity Replies and a SysEx that just fits a pooled node.
inline std::vector<bytes> everyday_traffic(int rounds) {
    std::vector<bytes> traffic;
    for (int k = 0; k < rounds; ++k) {
        const auto v = static_cast<unsigned char>(k);
        traffic.push_back({0x90, v, 0x64});
        traffic.push_back({0xB0, 0x07, v});
        traffic.push_back({0xC0, v});
        traffic.push_back({0xF0, 0x7E, 0x7F, 0x06, 0x02, 0xF7});
        traffic.push_back(sysex(devices::inbound_queue::inline_bytes));
    }
    return traffic;
}

// The system, with every input marking the thread its messages come on.
std::shared_ptr<midi::backend::system> marking_system(std::shared_ptr<midi::backend::system> inner);

} // namespace midi_probe
