/*
 * Turns a raw SysEx message into an identity_reply in three steps: check the fixed header, search
 * for a model code, then read the version if the message is long enough. Only the first two can
 * reject a message.
 */
#include "devices/identity_reply.h"

#include "devices/model_codes.h"

#include <cstddef>

namespace devices {

namespace {

constexpr int sysex_start = 0xF0;
constexpr int universal_non_realtime = 0x7E;
constexpr int general_information = 0x06;
constexpr int identity_reply_id = 0x02;

bool has_reply_header(const std::vector<int>& b) {
    // Guards the reads up to b[7]. Byte 2, the device ID, is left untested because it varies; the
    // parser passes it on.
    if (b.size() < 8) return false;
    return b[0] == sysex_start && b[1] == universal_non_realtime && b[3] == general_information &&
           b[4] == identity_reply_id && b[5] == 0x00 && b[6] == 0x5A && (b[7] == 0x1A || b[7] == 0x1E);
}

// The first 'K' followed by a model letter, anywhere in the message.
std::optional<std::string> find_model_code(const std::vector<int>& b) {
    // Starts at 1 because each step looks back one byte. A 'K' before some other letter does not
    // end the search.
    for (std::size_t i = 1; i < b.size(); ++i) {
        if (b[i - 1] != 'K') continue;
        for (const auto code : {floor_norva_code, zumi_code, varnel_duo_code})
            if (b[i] == code[1]) return std::string{code};
    }
    return std::nullopt;
}

} // namespace

std::optional<identity_reply> parse_identity_reply(const std::vector<int>& bytes) {
    if (!has_reply_header(bytes)) return std::nullopt;
    auto code = find_model_code(bytes);
    if (!code) return std::nullopt;

    identity_reply reply;
    reply.code = std::move(*code);
    reply.device_id = bytes[2];
    // Shorter replies carry no version; the tier needs a byte after it (normally F7).
    if (bytes.size() >= 16) {
        reply.firmware = {bytes[12], bytes[13], bytes[14], bytes[15]};
        reply.is_v2 = takes_v2(reply.firmware);
        // In a 17-byte reply byte 16 is the last one, normally F7, so the tier stays 0.
        if (bytes.size() >= 18) reply.cjk_tier = bytes[16];
    }
    return reply;
}

} // namespace devices
