#pragma once
// Received MIDI on its way from the library threads to the main thread.
//
// Producers are MIDI callbacks, possibly on a real-time thread (JACK's process thread, CoreMIDI's
// high-priority one): push() takes no lock and waits for nobody, and a message of up to
// inline_bytes is copied into a pooled slot, so it allocates nothing once the pool has grown to
// the traffic. The consumer is whoever holds the object's work lock (the drain, close_all): one at
// a time, on any thread.
//
// Producers share no cache line that they write: each push takes a lane of its own, a
// single-producer ring that grows by a larger ring when it is full. The first threads to push keep
// a lane each for good, which they write with no atomic exchange; later ones share the rest, a
// flag each. Each message carries its arrival time (arrival_clock.h), and the consumer merges the
// lanes by it: each input's order is kept, and a message that arrived after another had been
// queued comes after it, whatever their lanes, as when every message took one lock.
#include "devices/arrival_clock.h"
#include "devices/spin_pause.h"

#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace devices {

class inbound_queue {
public:
    static constexpr std::size_t inline_bytes = 32;

    // What the consumer sees of one message.
    struct message {
        std::int32_t device = 0;
        std::uint32_t generation = 0;
        std::span<const std::uint8_t> bytes;
    };

    inbound_queue() = default;
    ~inbound_queue();
    inbound_queue(const inbound_queue&) = delete;
    inbound_queue& operator=(const inbound_queue&) = delete;

    // Any thread. True when the consumer needs waking: the first message since it last began a run.
    bool push(std::int32_t device, std::uint32_t generation, std::span<const std::uint8_t> bytes);

    // Consumer: rearms the wake-up and hands each queued message to f in order, looking again
    // while more arrive (in a flood, after a short pause), up to about max_drained messages. A message
    // pushed once the drain has begun may be handed over by it or waits for the run its push asked for. f may
    // call discard_if or push. If f throws, the rest of that look is dropped and the queue goes on.
    template <class F>
    void drain(F&& f);

    // So that a flood does not hold the consumer's thread.
    static constexpr std::size_t max_drained = 4096;
    // In a flood, a look that takes fewer than flood_batch messages waits flood_pause before the
    // next, and the drain ends if that one takes fewer than flood_least.
    static constexpr std::size_t flood_batch = 1024;
    static constexpr std::chrono::nanoseconds flood_pause{20000};
    static constexpr std::size_t flood_least = 64;

    // Consumer: drops the queued messages for which drop(message) is true, those of a run under way
    // included, keeping the others in their order ahead of anything queued later.
    template <class Drop>
    void discard_if(Drop&& drop);

    // Consumer.
    bool empty() const;
    std::size_t size() const;

private:
    struct slot {
        std::uint64_t arrival = 0;
        std::int32_t device = 0;
        std::uint32_t generation = 0;
        std::uint32_t size = 0;
        bool dropped = false;
        std::array<std::uint8_t, inline_bytes> inline_data{};
    };

    // A lane's storage for the messages numbered [base, the next ring's base).
    struct ring {
        ring(std::uint64_t first, std::size_t capacity)
            : base{first}
            , mask{capacity - 1}
            , slots{std::make_unique<slot[]>(capacity)}
            , long_data{std::make_unique<std::vector<std::uint8_t>[]>(capacity)} {}
        const std::uint64_t base;
        const std::size_t mask;
        std::atomic<ring*> next{nullptr}; // set once the producer has moved on to a larger ring
        std::unique_ptr<slot[]> slots;
        // Longer SysEx, by slot; each keeps its capacity for the next.
        std::unique_ptr<std::vector<std::uint8_t>[]> long_data;

        std::size_t at(std::uint64_t number) const { return static_cast<std::size_t>(number - base) & mask; }
        message view(std::size_t i) const {
            const slot& s = slots[i];
            const std::uint8_t* data = s.size <= inline_bytes ? s.inline_data.data() : long_data[i].data();
            return {s.device, s.generation, {data, s.size}};
        }
    };

    // A line for what each side writes and the other reads, and one for what each keeps to itself:
    // a look by the consumer costs the producer only the line of its published count.
    struct alignas(64) lane {
        // The producer's: only the thread that owns the lane, or the holder of busy, writes them.
        std::atomic<bool> busy{false}; // shared lanes only
        ring* writing = nullptr;
        std::uint64_t written = 0;
        std::uint64_t released_seen = 0; // the consumer's `released`, as last read
        alignas(64) std::atomic<std::uint64_t> published{0};
        std::atomic<ring*> first{nullptr};
        // The consumer's.
        alignas(64) ring* reading = nullptr;
        std::uint64_t consumed = 0;
        alignas(64) std::atomic<std::uint64_t> released{0}; // consumed, as the producer may see it
    };

    // Where the consumer stands in one lane during a run.
    struct cursor {
        lane* l = nullptr;
        std::uint64_t end = 0;  // the run takes the lane's messages up to here
        ring* r = nullptr;      // holding the lane's next message, if any
        std::uint64_t next = 0; // its arrival; the largest value when the lane is done
        void look() {
            if (l->consumed < end) {
                r = &reach(*l, l->consumed);
                next = r->slots[r->at(l->consumed)].arrival;
            } else {
                next = ~std::uint64_t{0};
            }
        }
    };

    static constexpr std::size_t lane_count = 64; // a bit each in m_news
    // Lanes [0, owned_lanes) belong to the first threads that push, one each, in every queue.
    static constexpr std::size_t owned_lanes = 48;
    static constexpr std::size_t first_ring_slots = 64;

    // The index of a lane this push may write: its thread's own, or a shared one it now holds
    // (then `held` is set, and the push clears its busy flag when done).
    std::size_t acquire_lane(bool& held);
    // The lane's writer: stores the message and publishes it.
    static void append(lane& l, std::uint64_t arrival, std::int32_t device, std::uint32_t generation,
                       std::span<const std::uint8_t> bytes);
    // Consumer: the ring holding message `number` of l, which has been published. reach() takes
    // the lane's next message and deletes the rings left behind; find() looks further without.
    static ring& reach(lane& l, std::uint64_t number);
    static ring& find(const lane& l, std::uint64_t number);
    // Consumer: takes what is queued now and hands it to f; returns how many messages it took.
    // Only a rearming run takes the wake-up marks: the others leave them set, so that producers
    // already owed a run do not ask again.
    template <class F>
    std::size_t run_once(F& f, bool rearm);
    // Consumer: the lanes with messages for this run, in `run`, and the arrival time from which
    // messages wait for the next run.
    std::size_t begin_run(std::array<cursor, lane_count>& run, std::uint64_t& limit, bool rearm);
    void end_run(std::array<cursor, lane_count>& run, std::size_t lanes, std::uint64_t limit, bool drop_rest);

    // A bit per lane that has had a message since the last run began: the first to set one wakes
    // the consumer, which takes them all as it begins the next.
    alignas(64) std::atomic<std::uint64_t> m_news{0};
    // The consumer's: lanes a run left messages in.
    alignas(64) std::uint64_t m_carry = 0;
    std::array<lane, lane_count> m_lanes;
};

template <class F>
void inbound_queue::drain(F&& f) {
    // Each look costs the producers their lines and the consumer a wake-up: in a flood, fewer and
    // larger runs. Only the first look rearms: whatever is pushed after it has asked for a run
    // already, so the drain may end at any look. A lone message or two are handed over at once.
    // Once a third look is needed a flood is on, and a look that found little is followed by a
    // short pause, so that the next one finds more and the producers keep their lines meanwhile;
    // a pause that brings too little ends the drain, so that it never holds the thread for little.
    std::size_t taken = run_once(f, true);
    std::size_t looks = 1;
    for (std::size_t total = taken; taken != 0 && total < max_drained; total += taken, ++looks) {
        const bool pause = looks >= 2 && taken < flood_batch;
        if (pause) spin_pause(flood_pause);
        taken = run_once(f, false);
        if (pause && taken < flood_least) break;
    }
}

template <class F>
std::size_t inbound_queue::run_once(F& f, bool rearm) {
    std::array<cursor, lane_count> run;
    std::uint64_t limit = 0;
    const std::size_t lanes = begin_run(run, limit, rearm);
    // The consumed count reaches the producers even if f throws; what was left of the run is dropped.
    struct finish {
        inbound_queue& q;
        std::array<cursor, lane_count>& run;
        std::size_t lanes;
        std::uint64_t limit;
        bool done = false;
        ~finish() { q.end_run(run, lanes, limit, !done); }
    } guard{*this, run, lanes, limit};
    for (std::size_t k = 0; k < lanes; ++k)
        run[k].look();
    std::size_t taken = 0;
    for (;;) {
        // The oldest arrival among the lanes' next messages; ties go to the lower lane.
        cursor* c = nullptr;
        std::uint64_t oldest = limit;
        for (std::size_t k = 0; k < lanes; ++k)
            if (run[k].next < oldest) {
                oldest = run[k].next;
                c = &run[k];
            }
        if (!c) break;
        const std::size_t i = c->r->at(c->l->consumed);
        ++c->l->consumed;
        ++taken;
        // Dropped by discard_if, maybe by f during this run.
        if (!c->r->slots[i].dropped) f(c->r->view(i));
        // After f: the next look may delete the ring that this message was in.
        c->look();
    }
    guard.done = true;
    return taken;
}

template <class Drop>
void inbound_queue::discard_if(Drop&& drop) {
    for (lane& l : m_lanes) {
        const std::uint64_t published = l.published.load(std::memory_order_acquire);
        for (std::uint64_t n = l.consumed; n < published; ++n) {
            ring& r = find(l, n);
            const std::size_t i = r.at(n);
            if (!r.slots[i].dropped && drop(r.view(i))) r.slots[i].dropped = true;
        }
    }
}

} // namespace devices
