#include "devices/inbound_queue.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace devices {
namespace {

// Threads numbered as they first push, in the whole process: the first ones own a lane each for
// good (in every queue), so a thread never meets another on its own lane.
std::size_t thread_number() {
    static std::atomic<std::size_t> threads_seen{0};
    thread_local const std::size_t mine = threads_seen.fetch_add(1, std::memory_order_relaxed);
    return mine;
}

} // namespace

inbound_queue::~inbound_queue() {
    // No producer is left: the inputs were closed before their object goes.
    for (lane& l : m_lanes) {
        for (ring* r = l.reading ? l.reading : l.first.load(std::memory_order_acquire); r;) {
            ring* next = r->next.load(std::memory_order_acquire);
            delete r;
            r = next;
        }
    }
}

bool inbound_queue::push(std::int32_t device, std::uint32_t generation, std::span<const std::uint8_t> bytes) {
    bool held = false;
    const std::size_t index = acquire_lane(held);
    lane& l = m_lanes[index];
    // Read once the lane is held, so that each lane's arrivals never go back.
    const std::uint64_t arrival = arrival_clock();
    append(l, arrival, device, generation, bytes);
    if (held) l.busy.store(false, std::memory_order_release);
    if (arrival_clock_is_coarse()) {
        while (arrival_clock() == arrival) {
        }
    }
    // seq_cst with the publication in append and the rearm in drain: either that run sees this
    // message, or this load sees the rearm; then the lane is marked, and the consumer woken by the
    // first mark since.
    const std::uint64_t bit = std::uint64_t{1} << index;
    if (m_news.load(std::memory_order_seq_cst) & bit) return false;
    return m_news.fetch_or(bit, std::memory_order_seq_cst) == 0;
}

std::size_t inbound_queue::acquire_lane(bool& held) {
    const std::size_t mine = thread_number();
    if (mine < owned_lanes) return mine;
    // A shared lane: another when this thread's is held; more pushes at the same instant than
    // shared lanes go round again.
    held = true;
    for (std::size_t k = mine;; ++k) {
        const std::size_t index = owned_lanes + k % (lane_count - owned_lanes);
        lane& l = m_lanes[index];
        if (!l.busy.load(std::memory_order_relaxed) && !l.busy.exchange(true, std::memory_order_acquire))
            return index;
    }
}

void inbound_queue::append(lane& l, std::uint64_t arrival, std::int32_t device, std::uint32_t generation,
                           std::span<const std::uint8_t> bytes) {
    const std::uint64_t number = l.written;
    ring* r = l.writing;
    if (!r) {
        r = l.writing = new ring{0, first_ring_slots};
        l.first.store(r, std::memory_order_release);
    } else {
        // Everything the lane holds counts, in older rings too: a ring made when it is full then
        // holds a whole flood as large, so the next one allocates nothing.
        const auto waiting = [&] { return number - l.released_seen; };
        if (waiting() > r->mask) {
            l.released_seen = l.released.load(std::memory_order_acquire);
            if (waiting() > r->mask) {
                // Full: the lane goes on in a ring of twice what waits; the consumer deletes this
                // one once it has read it.
                ring* larger = new ring{number, std::bit_ceil(2 * static_cast<std::size_t>(waiting()))};
                r->next.store(larger, std::memory_order_release);
                r = l.writing = larger;
            }
        }
    }
    const std::size_t i = r->at(number);
    slot& s = r->slots[i];
    s.arrival = arrival;
    s.device = device;
    s.generation = generation;
    s.size = static_cast<std::uint32_t>(bytes.size());
    s.dropped = false;
    if (bytes.size() <= inline_bytes)
        std::copy(bytes.begin(), bytes.end(), s.inline_data.begin());
    else
        r->long_data[i].assign(bytes.begin(), bytes.end());
    l.written = number + 1;
    l.published.store(number + 1, std::memory_order_seq_cst);
}

inbound_queue::ring& inbound_queue::reach(lane& l, std::uint64_t number) {
    if (!l.reading) l.reading = l.first.load(std::memory_order_acquire);
    for (ring* next = l.reading->next.load(std::memory_order_acquire); next && number >= next->base;
         next = l.reading->next.load(std::memory_order_acquire)) {
        delete l.reading;
        l.reading = next;
    }
    return *l.reading;
}

inbound_queue::ring& inbound_queue::find(const lane& l, std::uint64_t number) {
    ring* r = l.reading ? l.reading : l.first.load(std::memory_order_acquire);
    for (ring* next = r->next.load(std::memory_order_acquire); next && number >= next->base;
         next = r->next.load(std::memory_order_acquire))
        r = next;
    return *r;
}

std::size_t inbound_queue::begin_run(std::array<cursor, lane_count>& run, std::uint64_t& limit, bool rearm) {
    // seq_cst with push: either this run sees a message, or its producer sees the rearm and marks
    // its lane again.
    const std::uint64_t marked =
        rearm ? m_news.exchange(0, std::memory_order_seq_cst) : m_news.load(std::memory_order_seq_cst);
    const std::uint64_t look = marked | m_carry;
    std::array<std::uint64_t, lane_count> seen;
    for (std::uint64_t bits = look; bits; bits &= bits - 1) {
        const auto k = static_cast<std::size_t>(std::countr_zero(bits));
        seen[k] = m_lanes[k].published.load(std::memory_order_seq_cst);
    }
    // A second look: a message published since the first is not taken, and its push may have
    // begun before that of one that is. The run stops short of its arrival; what waits is owed a
    // run by that message's producer, which has seen the rearm. Its lane is marked by then.
    limit = std::numeric_limits<std::uint64_t>::max();
    for (std::uint64_t bits = look | m_news.load(std::memory_order_seq_cst); bits; bits &= bits - 1) {
        const auto k = static_cast<std::size_t>(std::countr_zero(bits));
        lane& l = m_lanes[k];
        const std::uint64_t taken = look >> k & 1 ? seen[k] : l.consumed;
        if (l.published.load(std::memory_order_acquire) > taken) {
            const ring& r = find(l, taken);
            limit = std::min(limit, r.slots[r.at(taken)].arrival);
        }
    }
    std::size_t lanes = 0;
    for (std::uint64_t bits = look; bits; bits &= bits - 1) {
        const auto k = static_cast<std::size_t>(std::countr_zero(bits));
        if (seen[k] > m_lanes[k].consumed) run[lanes++] = {&m_lanes[k], seen[k]};
    }
    return lanes;
}

void inbound_queue::end_run(std::array<cursor, lane_count>& run, std::size_t lanes, std::uint64_t limit,
                            bool drop_rest) {
    m_carry = 0;
    for (std::size_t k = 0; k < lanes; ++k) {
        lane& l = *run[k].l;
        // After a throw: what this run would have handed over goes; what it held back stays.
        while (drop_rest && l.consumed < run[k].end) {
            const ring& r = reach(l, l.consumed);
            if (r.slots[r.at(l.consumed)].arrival >= limit) break;
            ++l.consumed;
        }
        if (l.consumed < run[k].end) m_carry |= std::uint64_t{1} << (run[k].l - m_lanes.data());
        l.released.store(l.consumed, std::memory_order_release);
    }
}

bool inbound_queue::empty() const {
    return size() == 0;
}

std::size_t inbound_queue::size() const {
    std::size_t count = 0;
    for (const lane& l : m_lanes) {
        const std::uint64_t published = l.published.load(std::memory_order_acquire);
        for (std::uint64_t n = l.consumed; n < published; ++n) {
            const ring& r = find(l, n);
            if (!r.slots[r.at(n)].dropped) ++count;
        }
    }
    return count;
}

} // namespace devices
