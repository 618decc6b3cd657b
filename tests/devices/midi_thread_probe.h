#pragma once
// Counts what the MIDI library's threads allocate and how often they take or wait for a mutex, for
// the tests that hold the input path to allocating nothing and waiting for nobody.
//
// A thread is watched while the simulator delivers a message on it (sim::delivering()), or for
// good once it has delivered through a marking_system: a JACK process thread, whose whole cycle
// (JACK's and libremidi's work included) then counts. Only between start() and stop().
#include "midi/backend.h"

#include <memory>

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

// The system, with every input marking the thread its messages come on.
std::shared_ptr<midi::backend::system> marking_system(std::shared_ptr<midi::backend::system> inner);

} // namespace midi_probe
