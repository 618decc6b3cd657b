// Reading rig files: every key is checked, so that a typo fails loudly instead of being ignored.
#include "sim/rig.h"

#include "sim/firmware.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <initializer_list>
#include <sstream>

namespace sim {
namespace {

using json = nlohmann::json;

// The members of one JSON object, read with errors that say where they are.
class object_reader {
public:
    // Keeps a reference, not a copy, so the JSON object must outlive the reader. Callers check
    // that the value is an object first and report that themselves.
    object_reader(const json& object, std::string where)
        : m_object{object}
        , m_where{std::move(where)} {}

    // Called before any value is read, so a misspelt key is reported as itself: "knd" gives an
    // unknown key, not a missing "kind".
    void only(std::initializer_list<std::string_view> keys) const {
        for (const auto& [key, value] : m_object.items()) {
            bool known = false;
            for (auto k : keys)
                known = known || key == k;
            if (!known) fail("unknown key \"" + key + "\"");
        }
    }

    bool has(const char* key) const { return m_object.contains(key); }
    const json& at(const char* key) const { return m_object.at(key); }

    // An absent key leaves out as it was, which is how the defaults in device_setup and port_setup
    // survive. A key that is present must have the right type, so null is refused too.
    void read(const char* key, std::string& out) const {
        if (!has(key)) return;
        if (!at(key).is_string()) fail(quoted(key) + " must be a string");
        out = at(key).get<std::string>();
    }
    void read(const char* key, bool& out) const {
        if (!has(key)) return;
        if (!at(key).is_boolean()) fail(quoted(key) + " must be true or false");
        out = at(key).get<bool>();
    }
    void read_byte(const char* key, int& out) const {
        if (!has(key)) return;
        const auto& v = at(key);
        // Tested as long long before narrowing: 4294967301 would pass as 5 if it were read as an
        // int first. 16.0 is refused, being a floating-point number in JSON.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 127)
            fail(quoted(key) + " must be a whole number from 0 to 127");
        out = v.get<int>();
    }
    void read_ms(const char* key, double& out) const {
        if (!has(key)) return;
        const auto& v = at(key);
        // Whole numbers and fractions both pass, so 2 and 0.5 are equally good.
        if (!v.is_number() || v.get<double>() < 0)
            fail(quoted(key) + " must be a number of milliseconds, 0 or more");
        out = v.get<double>();
    }

    // Never returns, so callers can use it as the end of a branch and read on as if the check had
    // passed. A message comes out like: rig: port "Floor Norva" device: missing "kind".
    [[noreturn]] void fail(const std::string& what) const {
        throw rig_error{"rig: " + m_where + ": " + what};
    }

    static std::string quoted(std::string_view text) { return "\"" + std::string{text} + "\""; }

private:
    const json& m_object;
    std::string m_where;
};

// Builds the device behind one port, starting from the defaults of device_setup. Only "kind" is
// required. The code and firmware checks apply to controllers as well, which pass them with the
// defaults when the keys are left out.
device_setup read_device(const json& value, const std::string& where) {
    if (!value.is_object()) throw rig_error{"rig: " + where + ": \"device\" must be an object"};
    const object_reader in{value, where + " device"};
    in.only({"kind", "code", "firmware", "build", "device_id", "cjk_tier", "reply_ms"});
    device_setup d;
    if (!in.has("kind")) in.fail("missing \"kind\" (\"display\" or \"controller\")");
    in.read("kind", d.kind);
    if (d.kind != "display" && d.kind != "controller")
        in.fail("\"kind\" must be \"display\" or \"controller\", not \"" + d.kind + "\"");
    in.read("code", d.code);
    // The length is tested first, so both characters exist when they are looked at. "KF" passes;
    // "kf", "K1" and "KFA" do not.
    if (d.code.size() != 2 || d.code[0] != 'K' || d.code[1] < 'A' || d.code[1] > 'Z')
        in.fail("\"code\" must be K and a capital letter (KF, KZ, KV), not \"" + d.code + "\"");
    in.read("firmware", d.firmware);
    // Parsed only to check it: the setup keeps the text as the rig wrote it.
    if (!parse_firmware(d.firmware))
        in.fail("\"firmware\" must be three numbers 0..127 like \"2.0.1\", not \"" + d.firmware + "\"");
    in.read_byte("build", d.build);
    in.read_byte("device_id", d.device_id);
    in.read_byte("cjk_tier", d.cjk_tier);
    in.read_ms("reply_ms", d.reply_ms);
    return d;
}

// Reads one entry of the "ports" list; index counts from 0, while messages count from 1, so the
// first entry is "port #1" until its name is known.
port_setup read_port(const json& value, std::size_t index) {
    std::string where = "port #" + std::to_string(index + 1);
    if (!value.is_object()) throw rig_error{"rig: " + where + " must be an object"};
    // The type is checked here because get on a number would throw the JSON library's own
    // exception instead of rig_error. A port with no usable name goes on being reported by its
    // number.
    if (value.contains("name") && value.at("name").is_string())
        where = "port \"" + value.at("name").get<std::string>() + "\"";
    const object_reader in{value, where};
    in.only({"name", "model", "manufacturer", "display", "direction", "hardware", "plugged", "device"});
    port_setup p;
    if (!in.has("name")) in.fail("missing \"name\"");
    in.read("name", p.name);
    if (p.name.empty()) in.fail("\"name\" must not be empty");
    in.read("model", p.model);
    in.read("manufacturer", p.manufacturer);
    in.read("display", p.display);
    std::string dir = "both";
    in.read("direction", dir);
    if (dir == "both")
        p.dir = direction::both;
    else if (dir == "in")
        p.dir = direction::in;
    else if (dir == "out")
        p.dir = direction::out;
    else
        in.fail("\"direction\" must be \"both\", \"in\" or \"out\", not \"" + dir + "\"");
    in.read("hardware", p.hardware);
    in.read("plugged", p.plugged);
    // Without the key the port has no device. A null is not the same as leaving it out:
    // read_device refuses it.
    if (in.has("device")) p.device = read_device(in.at("device"), where);
    return p;
}

} // namespace

// Turns JSON text into a rig, or throws rig_error at the first problem found; no partly read rig
// is returned.
rig parse_rig(std::string_view text) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        // Syntax errors, and numbers too large for any type (out_of_range), alike.
        throw rig_error{std::string{"rig: not valid JSON: "} + e.what()};
    }
    // The order matters: contains and at are meaningful only once the document is known to be an
    // object holding the key. An empty list is accepted and gives a rig without ports.
    if (!document.is_object() || !document.contains("ports") || !document.at("ports").is_array())
        throw rig_error{"rig: expected an object with a \"ports\" list"};
    for (const auto& [key, value] : document.items())
        if (key != "ports" && key != "exclusive")
            throw rig_error{"rig: unknown key \"" + key + "\" at the top level"};

    // Names may repeat, as real systems list them: two identical devices, or the input and the
    // output of one device given as two entries.
    rig r;
    if (document.contains("exclusive")) {
        if (!document.at("exclusive").is_boolean())
            throw rig_error{"rig: \"exclusive\" must be true or false"};
        r.exclusive = document.at("exclusive").get<bool>();
    }
    const auto& ports = document.at("ports");
    // Keeps the order of the file, so a port's index in the rig is its place in the list.
    for (std::size_t i = 0; i < ports.size(); ++i)
        r.ports.push_back(read_port(ports[i], i));
    return r;
}

rig load_rig(const std::string& path) {
    std::ifstream file{path};
    // Thrown outside the try below, so the path, already in this message, is not put in front a
    // second time.
    if (!file) throw rig_error{"rig: cannot read \"" + path + "\""};
    std::ostringstream text;
    // An empty file leaves the text empty, and parse_rig then reports it as invalid JSON.
    text << file.rdbuf();
    try {
        return parse_rig(text.str());
    } catch (const rig_error& e) {
        throw rig_error{path + ": " + e.what()};
    }
}

} // namespace sim
