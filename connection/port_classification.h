#pragma once
// Included at the end of korvane.norva.h: the two classification tests that work on either kind
// of port.

template <class Port>
bool norva::port_is_candidate(const Port&) const {
    return false;
}

template <class Port>
bool norva::port_is_direct_pellan(const Port&) {
    return false;
}
