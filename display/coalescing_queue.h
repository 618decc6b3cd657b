#pragma once
// The output queue's list: oldest first, with the waiting entries of one (device, kind) found in
// constant time, so that a newer title replaces the waiting one however long the queue is.
// A replaced entry is only marked; marked entries are skipped, dropped when they reach the front,
// and squeezed out once they outnumber the live ones. What is live, and its order, is exactly what
// erasing from the list would leave.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

namespace display {

// The kind of a message that no later message replaces: Identity Requests, the handshake's fixed
// frames, raw SysEx, flash, the long-stop indicator. Titles use their prefix letter as the kind.
inline constexpr char never_coalesced = 0;

// The kind of a legacy frame of this prefix. Loop (l) and tempo (t) text are fields a display
// shows only the latest of, so they coalesce by prefix as titles do; a patch that sends them from
// a metro must not bury the next title. Every other legacy frame keeps its place.
inline constexpr char legacy_kind(char prefix) {
    return prefix == 'l' || prefix == 't' ? prefix : never_coalesced;
}

// Message has `device` (int32) and `kind` (char, a prefix letter or never_coalesced).
template <class Message>
class coalescing_queue {
    struct slot {
        Message message;
        bool live = true;
    };
    using slots = std::deque<slot>;

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Message;
        using difference_type = std::ptrdiff_t;
        using pointer = const Message*;
        using reference = const Message&;

        const_iterator() = default;
        const_iterator(typename slots::const_iterator at, typename slots::const_iterator end)
            : m_at{at}
            , m_end{end} {
            skip();
        }
        reference operator*() const { return m_at->message; }
        pointer operator->() const { return &m_at->message; }
        const_iterator& operator++() {
            ++m_at;
            skip();
            return *this;
        }
        const_iterator operator++(int) {
            auto before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        void skip() {
            while (m_at != m_end && !m_at->live)
                ++m_at;
        }
        typename slots::const_iterator m_at, m_end;
    };

    bool empty() const { return m_live == 0; }
    std::size_t size() const { return m_live; }
    const_iterator begin() const { return {m_slots.begin(), m_slots.end()}; }
    const_iterator end() const { return {m_slots.end(), m_slots.end()}; }

    const Message& front() const { return m_slots.front().message; }

    void push_back(Message message) {
        if (message.kind != never_coalesced)
            m_waiting[key(message.device, message.kind)].push_back(m_base + m_slots.size());
        m_slots.push_back({std::move(message), true});
        ++m_live;
    }

    // Removes the oldest message; the queue must not be empty.
    Message pop_front() {
        Message message = std::move(m_slots.front().message);
        forget(message);
        m_slots.pop_front();
        ++m_base;
        --m_live;
        drop_marked_front();
        return message;
    }

    // Removes every waiting message of this device and kind (kind not 0), calling removed(message)
    // for each, oldest first.
    template <class Removed>
    void erase_waiting(std::int32_t device, char kind, Removed&& removed) {
        const auto found = m_waiting.find(key(device, kind));
        if (found == m_waiting.end()) return;
        for (const std::uint64_t seq : found->second) {
            slot& s = m_slots[static_cast<std::size_t>(seq - m_base)];
            removed(std::as_const(s.message));
            s.live = false;
            --m_live;
        }
        found->second.clear(); // the entry stays, with its capacity, for the next title
        drop_marked_front();
        if (m_slots.size() - m_live > squeeze_above && m_slots.size() - m_live > m_live) squeeze();
    }

    void clear() {
        m_slots.clear();
        m_waiting.clear();
        m_base = 0;
        m_live = 0;
    }

private:
    static constexpr std::size_t squeeze_above = 64;

    static std::uint64_t key(std::int32_t device, char kind) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(device)) << 8) |
               static_cast<unsigned char>(kind);
    }

    // The front message leaves: it is the oldest of its (device, kind).
    void forget(const Message& message) {
        if (message.kind == never_coalesced) return;
        const auto found = m_waiting.find(key(message.device, message.kind));
        if (found == m_waiting.end()) return;
        auto& seqs = found->second;
        if (!seqs.empty() && seqs.front() == m_base) seqs.erase(seqs.begin());
    }

    void drop_marked_front() {
        while (!m_slots.empty() && !m_slots.front().live) {
            m_slots.pop_front();
            ++m_base;
        }
    }

    // Rebuilds the list without marked entries: linear, and only after at least as many
    // replacements, so each replacement stays constant on average.
    void squeeze() {
        slots kept;
        m_waiting.clear();
        m_base = 0;
        for (auto& s : m_slots) {
            if (!s.live) continue;
            if (s.message.kind != never_coalesced)
                m_waiting[key(s.message.device, s.message.kind)].push_back(kept.size());
            kept.push_back(std::move(s));
        }
        m_slots = std::move(kept);
    }

    slots m_slots;
    // The positions (m_base + index) of the live messages of each (device, kind), oldest first.
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> m_waiting;
    std::uint64_t m_base = 0;
    std::size_t m_live = 0;
};

} // namespace display
