// The four device counts on the status outlet, sent as a group and only when one of them changed.
#include "devices/model_codes.h"
#include "source/projects/korvane.norva/korvane.norva.h"

void norva::update_counts(bool force) {
    std::array<std::int32_t, 4> found{0, 0, 0, static_cast<std::int32_t>(m_devices.size())};
    for (const auto& d : m_devices) {
        if (d->code == devices::floor_norva_code)
            ++found[0];
        else if (d->code == devices::zumi_code)
            ++found[1];
        else if (d->code == devices::varnel_duo_code)
            ++found[2];
    }
    if (!force && found == m_last_counts) return;
    m_last_counts = found;
    status_output.send("norva_count", found[0]);
    status_output.send("zumi_count", found[1]);
    status_output.send("varnel_duo_count", found[2]);
    status_output.send("pellan_count", found[3]);
}

void norva::reset_counts() {
    // The next update sends all four, whatever they are.
    m_last_counts = {-1, -1, -1, -1};
}
