// Setters of poll and sweep_ticks, and the messages that change the object's settings.
#include "source/projects/korvane.norva/korvane.norva.h"

#include <cstdio>

atoms norva::poll_setting(const atoms& args) {
    auto v = args.empty() ? 0 : static_cast<std::int32_t>(args[0].as_int());
    if (v >= 1 && v <= 99) {
        cwarn << "poll " << v << " looks like a boolean — poll is an interval in ms "
              << "(1000 = default cadence, 0 = off). Using 1000." << endl;
        v = 1000;
    }
    return {v};
}

atoms norva::sweep_ticks_setting(const atoms& args) {
    auto v = args.empty() ? 0 : static_cast<std::int32_t>(args[0].as_int());
    return {v > 0 ? v : 0};
}

void norva::set_fw_latest(const atoms& args) {
    if (args.empty()) return;
    m_fw_latest = atoms_to_text(args);
    cout << "legacy fallback will read: UPDATE FIRMWARE TO " << m_fw_latest << endl;
}

void norva::set_fastrx_fw(const atoms& args) {
    if (args.empty()) return;
    const auto text = atom_str(args[0]);
    int major = 0, minor = 0, patch = 0;
    if (std::sscanf(text.c_str(), "%d.%d.%d", &major, &minor, &patch) < 1) return;
    m_fastrx_fw = {major, minor, patch};
    cout << "fastrx firmware threshold: " << major << "." << minor << "." << patch << endl;
}
