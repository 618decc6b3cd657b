// The four device counts on the status outlet, sent as a group and only when one of them changed.
#include "source/projects/korvane.norva/korvane.norva.h"

void norva::update_counts(bool force) {
    std::array<std::int32_t, 4> counts{0, 0, 0, static_cast<std::int32_t>(m_devices.size())};
    for (const auto& d : m_devices) {
        if (d->code == "KF")
            ++counts[0];
        else if (d->code == "KZ")
            ++counts[1];
        else if (d->code == "KV")
            ++counts[2];
    }
    if (!force && counts == m_last_counts) return;
    m_last_counts = counts;
    status_output.send("norva_count", counts[0]);
    status_output.send("zumi_count", counts[1]);
    status_output.send("varnel_duo_count", counts[2]);
    status_output.send("pellan_count", counts[3]);
}
