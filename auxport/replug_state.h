#pragma once
// What the aux port needs to follow a replug of its device. A replug keeps the port's name but
// kills the open handles; the evidence is the devices' own: a removal notification naming one of
// its ports, or a send failing on handles that had worked. At the next poll tick the dead handles
// are closed, and the pair is reopened under the same names once they are listed again. A removal
// that the twin of a port explains leaves the pair alone.
#include "connection/replug_evidence.h"
#include "midi/ports.h"

#include <vector>

namespace auxport {

struct replug_state {
    // The entries the pair was opened on (the output's name is m_aux_name while open), and the
    // other entries of their names as last listed: two identical devices share a name.
    midi::output_port out_entry;
    midi::input_port in_entry;
    std::vector<midi::output_port> out_twins;
    std::vector<midi::input_port> in_twins;

    // The handles died and the pair waits to be reopened on entries of the same names, never on
    // the twins that stayed listed when it went.
    bool away = false;
    std::vector<midi::output_port> out_stayed;
    std::vector<midi::input_port> in_stayed;
    bool reopen_failure_posted = false; // once while away, not once a try

    bool sent_ok = false;        // a send on these handles went through
    bool send_failing = false;   // the failing streak is reported; quiet until a send goes through
    bool handles_failed = false; // a send failed on handles that had worked: evidence for the tick

    // Port names removed since the last tick, noted on the MIDI layer's thread.
    connection::replug_evidence removals;
};

} // namespace auxport
