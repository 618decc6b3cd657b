#pragma once
// Max's scheduler and main-thread queue for the test program, in place of the mock kernel's.
//
// min-api's mock kernel gives each clock a thread that starts before the clock's own mutexes and
// condition variable are built, so a box made while other clocks run can crash the process; and
// its qelems never run. This program defines clock_new, clock_fdelay, clock_unset,
// clock_getftime, qelem_new, qelem_set, qelem_unset, qelem_free and object_free itself, which
// takes the place of the mock's definitions: one scheduler thread runs every clock, as in Max,
// and the test runs the queued qelems on its own thread, as Max's main thread would.
namespace max_scheduler {

// Runs every qelem that is set, once, on the calling thread.
void run_main_queue();

// How many clock ticks the scheduler has run so far.
unsigned long long ticks_run();

} // namespace max_scheduler
