#pragma once
// A patcher built in a test: boxes by name, cords between them, written as Max writes a file.
#include "tests/patch/player.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace patch::testing {

class mini_patch {
public:
    // A box: maxclass "newobj", "message", "number", …; extra keys as the file has them.
    mini_patch& add(const std::string& name, const std::string& maxclass, const std::string& text,
                    double x = 0, double y = 0, nlohmann::json extra = nlohmann::json::object());
    // newobj shorthand.
    mini_patch& obj(const std::string& name, const std::string& text, double x = 0, double y = 0) {
        return add(name, "newobj", text, x, y);
    }
    mini_patch& cord(const std::string& from, std::size_t outlet, const std::string& to,
                     std::size_t inlet = 0);
    // A [print NAME] under each outlet of the box: its lines say which outlet sent, "o1: 5".
    mini_patch& print_outlets(const std::string& name);

    patcher_file file() const;
    // The box id of a name.
    std::string id(const std::string& name) const { return m_ids.at(name); }

private:
    nlohmann::json m_boxes = nlohmann::json::array();
    nlohmann::json m_lines = nlohmann::json::array();
    std::map<std::string, std::string> m_ids;
    std::map<std::string, std::size_t> m_outlets;
};

} // namespace patch::testing
