#include "devices/inbound_queue.h"

#include <algorithm>

namespace devices {
namespace {

// Each thread keeps to one shard, so producers on different threads rarely meet.
std::size_t home_shard() {
    static std::atomic<std::size_t> threads_seen{0};
    thread_local const std::size_t mine = threads_seen.fetch_add(1, std::memory_order_relaxed);
    return mine;
}

} // namespace

inbound_queue::~inbound_queue() {
    // No producer is left: the inputs were closed before their object goes.
    recycle_chain(take_batch());
    for (node* n = m_carry; n;) {
        node* next = n->spare;
        recycle(n);
        n = next;
    }
}

bool inbound_queue::push(std::int32_t device, std::uint32_t generation, std::span<const std::uint8_t> bytes) {
    node* n = acquire_node();
    n->device = device;
    n->generation = generation;
    n->size = static_cast<std::uint32_t>(bytes.size());
    if (bytes.size() <= inline_bytes)
        std::copy(bytes.begin(), bytes.end(), n->inline_data.begin());
    else
        n->long_data.assign(bytes.begin(), bytes.end());
    link(n);
    // seq_cst with the link above and the rearm in drain: either that run sees this message, or
    // this load sees the rearm and the caller wakes the consumer.
    if (m_wake_pending.load(std::memory_order_seq_cst)) return false;
    return !m_wake_pending.exchange(true, std::memory_order_seq_cst);
}

inbound_queue::node* inbound_queue::acquire_node() {
    const std::size_t first = home_shard();
    for (std::size_t k = 0; k < shard_count; ++k) {
        shard& s = m_shards[(first + k) % shard_count];
        if (s.busy.exchange(true, std::memory_order_acquire)) continue;
        node* n = pop_free(s);
        if (!n) {
            // The pool grows by a block; its nodes stay in this shard for good.
            auto block = std::make_unique<node[]>(block_nodes);
            for (std::size_t i = 0; i < block_nodes; ++i) {
                block[i].home = &s;
                block[i].spare = i + 1 < block_nodes ? &block[i + 1] : s.free;
            }
            s.free = &block[0];
            s.blocks.push_back(std::move(block));
            n = pop_free(s);
        }
        s.busy.store(false, std::memory_order_release);
        return n;
    }
    return new node{};
}

inbound_queue::node* inbound_queue::pop_free(shard& s) {
    if (!s.free) s.free = s.returned.exchange(nullptr, std::memory_order_acquire);
    node* n = s.free;
    if (n) {
        s.free = n->spare;
        n->spare = nullptr;
    }
    return n;
}

void inbound_queue::link(node* n) {
    n->next.store(nullptr, std::memory_order_relaxed);
    node* prev = m_tail.exchange(n, std::memory_order_acq_rel);
    prev->next.store(n, std::memory_order_seq_cst);
}

// The stub-node list's pop: null when the list is empty or its oldest push is still half done
// (that producer then sees the rearmed wake-up and asks for another run).
inbound_queue::node* inbound_queue::pop() {
    node* head = m_head;
    node* next = head->next.load(std::memory_order_seq_cst);
    if (head == &m_stub) {
        if (!next) return nullptr;
        m_head = next;
        head = next;
        next = next->next.load(std::memory_order_seq_cst);
    }
    if (next) {
        m_head = next;
        return head;
    }
    if (head != m_tail.load(std::memory_order_seq_cst)) return nullptr;
    link(&m_stub);
    next = head->next.load(std::memory_order_seq_cst);
    if (!next) return nullptr;
    m_head = next;
    return head;
}

inbound_queue::node* inbound_queue::take_batch() {
    node* first = m_carry;
    node* last = m_carry_tail;
    m_carry = m_carry_tail = nullptr;

    // Up to the newest message queued now. When that is the stub, the run ends on reaching it.
    node* const newest = m_tail.load(std::memory_order_seq_cst);
    for (;;) {
        if (newest == &m_stub && m_head == &m_stub) break;
        node* n = pop();
        if (!n) break;
        if (last)
            last->spare = n;
        else
            first = n;
        last = n;
        if (n == newest) break;
    }
    return first;
}

void inbound_queue::recycle(node* n) {
    if (!n->home) {
        delete n;
        return;
    }
    std::atomic<node*>& returned = n->home->returned;
    n->spare = returned.load(std::memory_order_relaxed);
    while (
        !returned.compare_exchange_weak(n->spare, n, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

void inbound_queue::recycle_chain(node* n) {
    while (n) {
        node* next = n->spare;
        recycle(n);
        n = next;
    }
}

bool inbound_queue::empty() const {
    return size() == 0;
}

std::size_t inbound_queue::size() const {
    std::size_t count = 0;
    for (const node* n = m_carry; n; n = n->spare)
        ++count;
    for (const node* n = m_head; n; n = n->next.load(std::memory_order_seq_cst))
        if (n != &m_stub) ++count;
    return count;
}

} // namespace devices
