/*
 * Empty bodies for members of norva: the two name tests answer false, snapshot gives an empty
 * string, the rest return without effect.
 */
#include "source/projects/korvane.norva/korvane.norva.h"
bool norva::is_pellan(std::string_view) { return false; }
bool norva::is_probe_candidate(std::string_view) { return false; }
void norva::connect_command() {}
void norva::auto_connect() {}
void norva::scan_devices() {}
void norva::start_monitoring() {}
void norva::ensure_observer() {}
std::string norva::snapshot() { return {}; }
void norva::poll_tick() {}
void norva::liveness_probe() {}
void norva::update_counts(bool) {}
