#pragma once
// Received MIDI on its way from the library threads to the main thread.
//
// Producers are MIDI callbacks, possibly on a real-time thread (JACK's process thread, CoreMIDI's
// high-priority one): push() takes no lock and waits for nobody, and a message of up to
// inline_bytes is copied into a pooled node, so it allocates nothing once the pool has grown to
// the traffic. The consumer is whoever holds the object's work lock (the drain, close_all): one at
// a time, on any thread.
//
// The queue is one intrusive list for all inputs (a stub-node multi-producer list): every message
// takes its place with one atomic exchange, so each input's order is kept and all inputs share one
// order. Nodes come from per-thread shards, each a free list only its current holder pops and a
// stack the consumer gives nodes back to; a producer that finds every shard busy (more threads
// than shards at the same instant) allocates a node of its own, which the consumer deletes.
#include <array>
#include <atomic>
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

    // Consumer: rearms the wake-up and takes what is queued now (later messages wait for the next
    // run), then hands each message to f in order. f may call discard_if or push.
    template <class F>
    void drain(F&& f);

    // Consumer: drops the queued messages for which drop(message) is true, keeping the others in
    // their order ahead of anything queued later. The run that will deliver them is already due.
    template <class Drop>
    void discard_if(Drop&& drop);

    // Consumer.
    bool empty() const;
    std::size_t size() const;

private:
    struct shard;

    struct node {
        std::atomic<node*> next{nullptr}; // the queue's link
        node* spare = nullptr;            // the pool's and the batch's link
        shard* home = nullptr;            // null: allocated on its own, deleted when done
        std::int32_t device = 0;
        std::uint32_t generation = 0;
        std::uint32_t size = 0;
        std::array<std::uint8_t, inline_bytes> inline_data{};
        std::vector<std::uint8_t> long_data; // longer SysEx; keeps its capacity for the next
        message view() const {
            return {device, generation, {size <= inline_bytes ? inline_data.data() : long_data.data(), size}};
        }
    };

    struct alignas(64) shard {
        std::atomic<bool> busy{false};
        node* free = nullptr;                 // popped only by the holder of busy
        std::atomic<node*> returned{nullptr}; // the consumer pushes, the holder takes all
        std::vector<std::unique_ptr<node[]>> blocks;
    };

    static constexpr std::size_t shard_count = 16;
    static constexpr std::size_t block_nodes = 64;

    node* acquire_node();
    static node* pop_free(shard& s);
    void link(node* n);
    node* pop();
    // The messages queued now, carried ones first, as a chain through `spare`.
    node* take_batch();
    void recycle(node* n);
    void recycle_chain(node* n);

    // Consumer side first: the producers' hot line stays apart from it.
    node* m_head = &m_stub;
    node* m_carry = nullptr; // kept by discard_if, served before the queue
    node* m_carry_tail = nullptr;
    node m_stub;
    alignas(64) std::atomic<node*> m_tail{&m_stub};
    alignas(64) std::atomic<bool> m_wake_pending{false};
    std::array<shard, shard_count> m_shards;
};

template <class F>
void inbound_queue::drain(F&& f) {
    // seq_cst with push: either this run sees a message, or its producer sees the rearm.
    m_wake_pending.store(false, std::memory_order_seq_cst);
    node* batch = take_batch();
    // Handed back even if f throws.
    struct give_back {
        inbound_queue& q;
        node*& rest;
        ~give_back() { q.recycle_chain(rest); }
    } guard{*this, batch};
    while (batch) {
        node* n = batch;
        batch = n->spare;
        n->spare = nullptr;
        struct recycle_one {
            inbound_queue& q;
            node* n;
            ~recycle_one() { q.recycle(n); }
        } done{*this, n};
        f(n->view());
    }
}

template <class Drop>
void inbound_queue::discard_if(Drop&& drop) {
    node* batch = take_batch();
    while (batch) {
        node* n = batch;
        batch = n->spare;
        n->spare = nullptr;
        if (drop(n->view())) {
            recycle(n);
            continue;
        }
        if (m_carry_tail)
            m_carry_tail->spare = n;
        else
            m_carry = n;
        m_carry_tail = n;
    }
}

} // namespace devices
