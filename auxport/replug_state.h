#pragma once
// What the aux port needs to follow a replug of its device. A replug keeps the port's name but
// kills the open handles; the evidence is the devices' own: a removal notification naming one of
// its ports, or a send failing on handles that had worked. At the next poll tick the dead handles
// are closed, and the pair is reopened under the same names once they are listed again.
#include "connection/replug_evidence.h"

#include <string>

namespace auxport {

struct replug_state {
    std::string input_name; // the input of the open pair (the output's name is m_aux_name)

    // The handles died and the pair waits to be reopened under these names.
    bool away = false;
    std::string awaited_output;
    std::string awaited_input;
    bool reopen_failure_posted = false; // once while away, not once a try

    bool sent_ok = false;        // a send on these handles went through
    bool send_failing = false;   // the failing streak is reported; quiet until a send goes through
    bool handles_failed = false; // a send failed on handles that had worked: evidence for the tick

    // Port names removed since the last tick, noted on the MIDI layer's thread.
    connection::replug_evidence removals;
};

} // namespace auxport
