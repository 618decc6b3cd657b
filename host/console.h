#pragma once
// A console stream of the object (its cout, cwarn and cerr): text streamed in, one line per endl,
// passed on to Min's logger. Min hands each line to Max as a printf format, so every '%' goes out
// as "%%" and reaches the console as the '%' it was.
#include "c74_min_api.h"

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace host {

// "100% Norva" -> "100%% Norva"
std::string printf_escaped(std::string_view text);

class console {
public:
    explicit console(c74::min::logger& target)
        : m_target{target} {}
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    template <class T>
    console& operator<<(const T& value) {
        m_line << value;
        return *this;
    }
    console& operator<<(const std::remove_cvref_t<decltype(c74::min::endl)>&) {
        m_target << printf_escaped(m_line.str()) << c74::min::endl;
        m_line.str({});
        m_line.clear();
        return *this;
    }

private:
    c74::min::logger& m_target;
    std::ostringstream m_line;
};

} // namespace host
