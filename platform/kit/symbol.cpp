/*
 * Keeps one copy of each text in a process-wide table, so that symbols can be compared by pointer.
 */
#include "c74/symbol.h"

#include <mutex>
#include <unordered_set>

namespace c74::min {
namespace {

// Node-based, so the interned strings never move.
const std::string* intern(std::string_view text) {
    static std::mutex mutex;
    static std::unordered_set<std::string> table;
    std::lock_guard lock{mutex};
    // For a text already in the table, emplace returns the existing entry.
    return &*table.emplace(text).first;
}

} // namespace

symbol::symbol()
    : m_text{intern("")} {}
// A null pointer counts as empty text.
symbol::symbol(const char* text)
    : m_text{intern(text ? text : "")} {}
symbol::symbol(std::string_view text)
    : m_text{intern(text)} {}
symbol::symbol(const std::string& text)
    : m_text{intern(text)} {}

} // namespace c74::min
