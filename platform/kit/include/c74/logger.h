#pragma once
// cout / cwarn / cerr of an object: text streamed in, one console line per endl. As Min does, the
// line goes to Max as a printf format (object_post and its kin), so a '%' in it is read as the
// start of a conversion; "%%" is how a '%' reaches the console.
#include "c74/atom.h"
#include "c74/kit_export.h"

#include <sstream>

namespace c74::min {

class object_base;

class logger_line_ending {};
inline constexpr logger_line_ending endl{};

class NORVA_KIT_API logger {
public:
    enum class type { message = 0, warning, error };

    logger(const object_base* owner, type target)
        : m_owner{owner}
        , m_target{target} {}
    logger(const logger&) = delete;
    logger& operator=(const logger&) = delete;

    template <class T>
    logger& operator<<(const T& value) {
        m_line << value;
        return *this;
    }
    logger& operator<<(const logger_line_ending&);

private:
    const object_base* m_owner;
    type m_target;
    std::ostringstream m_line;
};

} // namespace c74::min
