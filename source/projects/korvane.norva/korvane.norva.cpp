// korvane.norva: construction, teardown and the entry point. The external's name comes from this
// file's name. The one unit with MIN_EXTERNAL, so the one that includes c74_min.h, and before
// anything that includes c74_min_api.h: Min's definitions come with it only on the first inclusion.
#include "c74_min.h"

#include "source/projects/korvane.norva/korvane.norva.h"

#include "host/atom_text.h"

// Plain box arguments are accepted and ignored; attribute arguments are applied by the kit after
// this constructor. Nothing is opened, sent or started here.
norva::norva(const atoms&) {
    m_constructed = true;
}

norva::~norva() {
    // stop() and unset() do not wait: a tick or drain may be running now, or start after we are
    // gone. Taking the lock waits out a running one; retiring makes any later one do nothing.
    const auto lock = m_work.hold();
    m_work.retire();
    m_poll_timer.stop();
    m_send_timer.stop();
    m_connect_timer.stop();
    m_drain.unset();
    m_observer.reset(); // no hot-plug callback from now on
    close_all();
    // The aux port goes quietly: no status message while the patch closes.
    m_aux_in.reset();
    m_aux_out.reset();
    m_aux_name.clear();
}

std::string norva::atom_str(const atom& a) {
    return host::atom_str(a);
}
std::string norva::atoms_to_text(const atoms& args) {
    return host::atoms_to_text(args);
}

MIN_EXTERNAL(norva);
