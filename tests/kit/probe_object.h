#pragma once
// A small object that exercises every kind of kit member, for the kit's own tests. It has no lock
// of its own, as the kit adds none: the record guards what it keeps.
#include "kit/hosting.h"
#include "platform/runtime/message_line.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kit_test {

using namespace c74::min;

struct record {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<double> tick_times;
    std::vector<std::thread::id> threads;
    std::vector<int> inlets;
    std::atomic<int> ticks = 0;
    std::atomic<int> deferred_ticks = 0;
    std::atomic<int> runs = 0;
    int constructed_with_level = -1;
    // What the setters were called with while the members were constructed (their defaults).
    std::vector<std::string> defaults;
    // Run inside the next tick, on the tick's thread, if set.
    std::function<void()> during_tick;
    // Run inside each queue run, if set.
    std::function<void()> during_run;

    void note(std::string call, int inlet) {
        std::lock_guard lock{mutex};
        calls.push_back(std::move(call));
        inlets.push_back(inlet);
        threads.push_back(std::this_thread::get_id());
    }
};

// Tests point this at their own record before creating a box.
inline record* g_record = nullptr;

class probe : public object<probe> {
public:
    MIN_DESCRIPTION{"A probe for the kit. Second sentence."};
    MIN_TAGS{"test"};
    MIN_AUTHOR{"Korvane"};
    MIN_RELATED{"print"};

    // The formatter cannot read MIN_FUNCTION as the lambda it is.
    // clang-format off
    inlet<> input{this, "(anything) messages"};
    outlet<> output{this, "what happened"};

    // Before the attributes: their setters run as they are constructed.
    bool m_constructed = false;

    attribute<int> level{this, "level", 3, description{"a level"},
                         setter{MIN_FUNCTION {
                             const std::string call = "set level " + std::string(args.at(0));
                             if (m_constructed)
                                 g_record->note(call, inlet);
                             else
                                 g_record->defaults.push_back(call);
                             return args;
                         }}};
    attribute<bool> enabled{this, "enabled", false, description{"a switch"}};

    timer<> ticker{this, MIN_FUNCTION {
                       {
                           std::lock_guard lock{g_record->mutex};
                           g_record->tick_times.push_back(c74::min::hosting::current().now_ms());
                           g_record->threads.push_back(std::this_thread::get_id());
                           g_record->inlets.push_back(inlet);
                       }
                       if (g_record->during_tick) std::exchange(g_record->during_tick, nullptr)();
                       ++g_record->ticks;
                       if (m_rearm > 0) ticker.delay(m_rearm);
                       return {};
                   }};

    timer<timer_options::defer_delivery> main_ticker{this, MIN_FUNCTION {
                       g_record->note("deferred tick", inlet);
                       ++g_record->deferred_ticks;
                       return {};
                   }};

    queue<> runner{this, MIN_FUNCTION {
                       g_record->note("run", inlet);
                       if (g_record->during_run) g_record->during_run();
                       ++g_record->runs;
                       return {};
                   }};

    // Records its name and arguments.
    message<> note{this, "note", "records a call", MIN_FUNCTION {
                       std::string line = "note";
                       for (const auto& a : args) line += " " + runtime::atom_text(a);
                       g_record->note(line, inlet);
                       return {};
                   }};

    message<threadsafe::yes> direct{this, "direct", "records a call, on any thread", MIN_FUNCTION {
                       g_record->note("direct", inlet);
                       return {};
                   }};

    message<> alias{this, "alias", "same as note", MIN_FUNCTION { return note(args, inlet); }};

    message<> start{this, "start", "delay the ticker", MIN_FUNCTION {
                        m_rearm = args.size() > 1 ? double(args[1]) : 0;
                        ticker.delay(args.at(0));
                        return {};
                    }};

    message<> start_deferred{this, "start_deferred", "delay the main-thread ticker", MIN_FUNCTION {
                                 main_ticker.delay(args.at(0));
                                 return {};
                             }};

    message<> halt{this, "halt", "stop the ticker", MIN_FUNCTION {
                        m_rearm = 0; // else a tick under way as it stops would arm it again
                        ticker.stop();
                        return {};
                    }};

    message<> poke{this, "poke", "request a queue run", MIN_FUNCTION { runner.set(); return {}; }};

    message<> say{this, "say", "post a line of each kind", MIN_FUNCTION {
                      cout << "post " << 1 << endl;
                      cwarn << "warning " << 2.5 << endl;
                      cerr << "error " << symbol{"three"} << endl;
                      output.send("said", 3, "words");
                      output.send(atoms{});
                      return {};
                  }};

    message<> print{this, "print", "post the arguments as they are", MIN_FUNCTION {
                        for (const auto& a : args) cout << a;
                        cout << endl;
                        return {};
                    }};

    explicit probe(const atoms& = {}) {
        g_record->constructed_with_level = level;
        m_constructed = true;
    }

    std::atomic<double> m_rearm = 0;
};
// clang-format on

} // namespace kit_test
