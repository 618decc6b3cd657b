#pragma once
// Interned text: two symbols with the same text share one string for the life of the process.
#include "c74/kit_export.h"
#include <ostream>
#include <string>
#include <string_view>

namespace c74::min {

class atom;

class NORVA_KIT_API symbol {
public:
    symbol();
    symbol(const char* text);
    symbol(std::string_view text);
    symbol(const std::string& text);
    symbol(const atom& value);

    const std::string& str() const { return *m_text; }
    const char* c_str() const { return m_text->c_str(); }
    operator const std::string&() const { return *m_text; }
    bool empty() const { return m_text->empty(); }

    bool operator==(const symbol& other) const { return m_text == other.m_text; }

private:
    const std::string* m_text;
};

inline std::ostream& operator<<(std::ostream& stream, const symbol& s) {
    return stream << s.str();
}

} // namespace c74::min
