// The messages that drive the Floor Norva displays: titles, loop and tempo text, flash, transport,
// and raw SysEx to every device.
#include "display/coalescing_queue.h"
#include "display/frames.h"
#include "display/text.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <cstdio>
#include <exception>

void norva::show_song(char prefix, const std::string& text) {
    const std::string title = display::upper_ascii(text);
    // Remembered for displays that connect later, displays or not.
    if (prefix == 'a')
        m_prev_title = title;
    else if (prefix == 'b')
        m_cur_title = title;
    else if (prefix == 'c')
        m_next_title = title;

    for (std::int32_t i = 0; i < static_cast<std::int32_t>(m_devices.size()); ++i)
        if (is_display(i)) queue_to(i, build_for(m_devices[i]->is_v2, prefix, title), prefix);
}

void norva::broadcast_legacy(char prefix, const std::string& text) {
    // Once for every loop text, even one whose frame a newer one replaces before it is sent.
    if (prefix == 'l') status_output.send("suppress_list_playback", 500);
    const auto frame = build_legacy(prefix, text);
    const char kind = display::legacy_kind(prefix);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(m_devices.size()); ++i)
        if (is_display(i)) queue_to(i, frame, kind);
}

void norva::broadcast_flash() {
    const std::vector<std::uint8_t> frame(display::flash_frame.begin(), display::flash_frame.end());
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(m_devices.size()); ++i)
        if (is_display(i)) queue_to(i, frame, display::never_coalesced);
}

void norva::send_norva_message(const atoms& args) {
    if (args.empty()) return;
    const std::string head = atom_str(args[0]);
    if (head.empty()) return;
    // Only the first character counts: "loop" acts as l.
    const char prefix = head[0];
    // The prefix goes into the frame as it is: a byte of 0x80 or above is a MIDI status byte
    // (F7 ends the SysEx early, FF is System Reset), never a prefix.
    if (static_cast<unsigned char>(prefix) >= 0x80) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(prefix));
        cerr << "sendNorvaMessage: prefix byte " << hex << " is not 7-bit ASCII — nothing sent" << endl;
        return;
    }
    const std::string body = atoms_to_text(atoms(args.begin() + 1, args.end()));

    if (prefix == 'f' && body.empty())
        broadcast_flash();
    else if (display::is_title_prefix(prefix))
        show_song(prefix, body);
    else
        broadcast_legacy(prefix, body);
}

void norva::send_transport(const atoms& args) {
    // Real-time bytes skip the queue and its gaps; they may arrive between queued frames.
    const bool playing = !args.empty() && long(args[0]) != 0;
    const unsigned char start_or_stop = playing ? 0xFA : 0xFC;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(m_devices.size()); ++i) {
        if (!is_display(i) || !m_devices[i]->out) continue;
        try {
            m_devices[i]->out->send_message(&start_or_stop, 1);
        } catch (const std::exception& e) {
            cerr << "transport send failed: " << e.what() << endl;
        }
    }
}

void norva::send_sysex(const atoms& args) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(args.size());
    for (const atom& a : args) {
        long value = a;
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(m_devices.size()); ++i)
        queue_to(i, bytes, display::never_coalesced);
}
