#pragma once
// A small object that exercises every kind of kit member, for the kit's own tests.
#include "c74_min.h"

#include <atomic>
#include <thread>
#include <vector>

namespace kit_test {

using namespace c74::min;

struct record {
    std::vector<std::string> calls;
    std::vector<double> tick_times;
    std::vector<std::thread::id> threads;
    std::atomic<int> ticks = 0;
    std::atomic<int> runs = 0;
    int constructed_with_level = -1;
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

    attribute<int> level{this, "level", 3, description{"a level"},
                         setter{MIN_FUNCTION {
                             g_record->calls.push_back("set level " + args.at(0).as_text());
                             return args;
                         }}};
    attribute<bool> enabled{this, "enabled", false, description{"a switch"}};

    timer<> ticker{this, MIN_FUNCTION {
                       ++g_record->ticks;
                       g_record->tick_times.push_back(c74::min::hosting::current().now_ms());
                       g_record->threads.push_back(std::this_thread::get_id());
                       if (m_rearm > 0) ticker.delay(m_rearm);
                       return {};
                   }};

    queue<> runner{this, MIN_FUNCTION {
                       ++g_record->runs;
                       g_record->threads.push_back(std::this_thread::get_id());
                       return {};
                   }};

    // Records its name and arguments.
    message<> note{this, "note", "records a call", MIN_FUNCTION {
                       std::string line = "note";
                       for (const auto& a : args) line += " " + a.as_text();
                       g_record->calls.push_back(line);
                       return {};
                   }};

    message<> alias{this, "alias", "same as note", MIN_FUNCTION { return note(args, inlet); }};

    message<> start{this, "start", "delay the ticker", MIN_FUNCTION {
                        m_rearm = args.size() > 1 ? args[1].as_float() : 0;
                        ticker.delay(args.at(0).as_float());
                        return {};
                    }};

    message<> halt{this, "halt", "stop the ticker", MIN_FUNCTION { ticker.stop(); return {}; }};

    message<> poke{this, "poke", "request a queue run", MIN_FUNCTION { runner.set(); return {}; }};

    message<> say{this, "say", "post a line of each kind", MIN_FUNCTION {
                      cout << "post " << 1 << endl;
                      cwarn << "warning " << 2.5 << endl;
                      cerr << "error " << symbol{"three"} << endl;
                      output.send("said", 3, "words");
                      return {};
                  }};

    explicit probe(const atoms& = {}) { g_record->constructed_with_level = level; }

    double m_rearm = 0;
};
// clang-format on

} // namespace kit_test
