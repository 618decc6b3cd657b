// What an Identity Reply does to a record: identification, the reboot notice, the heartbeat answer,
// and the handshake for a display.
#include "devices/identity_reply.h"
#include "devices/model_codes.h"
#include "source/projects/korvane.norva/korvane.norva.h"

void norva::parse_identity(int device, const std::vector<int>& bytes) {
    if (!valid_device(device)) return;
    const auto reply = devices::parse_identity_reply(bytes);
    if (!reply) return;

    vdev& d = *m_devices[device];
    const std::int32_t missed_before = d.missed_probes;
    // Any valid reply answers the heartbeat.
    d.probe_outstanding = false;
    d.missed_probes = 0;

    const bool same = d.code == reply->code;
    d.code = reply->code;
    d.fw_major = reply->firmware.major;
    d.fw_minor = reply->firmware.minor;
    d.fw_patch = reply->firmware.patch;
    d.fw_build = reply->firmware.build;
    d.is_v2 = reply->is_v2;
    d.cjk_tier = reply->cjk_tier;

    const bool boot_announcement = reply->device_id == devices::boot_announcement_id;
    // An ordinary answer from a device that missed no heartbeat: nothing to tell anyone.
    const bool routine = same && !boot_announcement && missed_before < 1;
    const bool display = d.code == devices::floor_norva_code;

    if (same && !routine) {
        cout << "reboot: [" << device << "] \"" << d.name << "\" (" << d.code << ") "
             << (boot_announcement ? "sent a boot announcement" : "back after missed probes")
             << " — re-sending connect burst" << endl;
    }

    if (!same) {
        cout << "identity: [" << device << "] \"" << d.name << "\" -> " << d.code << " fw " << d.fw_major
             << "." << d.fw_minor << "." << d.fw_patch << " b" << d.fw_build << (d.is_v2 ? " (v2)" : "")
             << (devices::is_legacy_fork(d.firmware()) ? " (2.0.0 fork: treated as legacy 1.9.2)" : "")
             << endl;
        status_output.send("identity", device, symbol{d.code}, d.fw_major, d.fw_minor, d.fw_patch, "v2",
                           d.is_v2 ? 1 : 0, "cjk_tier", d.cjk_tier);
        update_counts(false);
    }

    if (display && !routine) schedule_connect_bursts(device);
}
