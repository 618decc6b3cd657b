#pragma once
// Feeds message lines to a session until the input ends or a !quit.
#include <istream>

namespace norva_host {

class session;

// Virtual clock: each line runs on this thread, then whatever it set going that is due now;
// !wait advances the clock. Real clock: this thread keeps running main-thread work while a reader
// thread hands it one line at a time; !wait sleeps on the reader. Malformed lines and failing
// directives are reported as "host: line N: ..." on standard error and the run goes on.
void run_script(std::istream& in, session& s);

} // namespace norva_host
