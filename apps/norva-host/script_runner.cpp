/*
 * Carries a script from an input stream to a session, one line at a time; a line that fails is
 * reported and the run continues. run_script picks a loop by the session's clock. Both loops pull
 * lines through read_next, handle wait and quit themselves and pass the rest to execute. With the
 * real clock, the reader thread posts each line as a task and blocks until it has run, so lines
 * keep their order and execute stays on the main thread.
 */
#include "apps/norva-host/script_runner.h"

#include "apps/norva-host/input_file.h"
#include "apps/norva-host/session.h"

#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <string>
#include <thread>

namespace norva_host {
namespace {

void report(int number, const std::string& what) {
    std::cerr << "host: line " << number << ": " << what << '\n';
}

// A message or a rig directive, on the main thread.
void execute(session& s, const script_line& line, int number) {
    // Catching here also lets run_real's task go on to ran.set_value(), which the reader is
    // blocked on.
    try {
        if (const auto* m = std::get_if<message>(&line))
            s.send(*m);
        else if (const auto* d = std::get_if<directive>(&line))
            s.apply(*d);
    } catch (const std::exception& e) {
        report(number, e.what());
    }
}

struct next_line {
    script_line line;
    int number = 0;
};

// Reads up to the next line that does something; false at the end of input.
bool read_next(std::istream& in, int& number, next_line& next) {
    for (std::string text; std::getline(in, text);) {
        // Blank, comment and malformed lines count too, so a reported number matches the line's
        // place in the script.
        ++number;
        try {
            next = {parse_line(number == 1 ? without_byte_order_mark(text) : text), number};
        } catch (const line_error& e) {
            report(number, e.what());
            continue;
        }
        if (!std::holds_alternative<nothing>(next.line)) return true;
    }
    return false;
}

const directive* as_directive(const next_line& next, directive_kind kind) {
    const auto* d = std::get_if<directive>(&next.line);
    return d && d->kind == kind ? d : nullptr;
}

void run_virtual(std::istream& in, session& s) {
    int number = 0;
    for (next_line next; read_next(in, number, next);) {
        if (as_directive(next, directive_kind::quit)) return;
        if (const auto* wait = as_directive(next, directive_kind::wait)) {
            s.rt().advance(wait->ms);
            continue;
        }
        execute(s, next.line, next.number);
        s.rt().run_pending();
    }
}

void run_real(std::istream& in, session& s) {
    std::atomic<bool> done{false};
    std::thread reader{[&] {
        int number = 0;
        for (next_line next; read_next(in, number, next);) {
            if (as_directive(next, directive_kind::quit)) break;
            if (const auto* wait = as_directive(next, directive_kind::wait)) {
                std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait->ms));
                continue;
            }
            std::promise<void> ran;
            // The task borrows next and ran by reference, so the reader must not move to another
            // line before the wait below returns.
            s.rt().post([&] {
                execute(s, next.line, next.number);
                ran.set_value();
            });
            ran.get_future().wait();
        }
        // Set before the post: a wake-up that came first could find done still false and leave the
        // main thread asleep with nothing more to wake it.
        done = true;
        s.rt().post([] {}); // wakes the main thread to see it
    }};
    // Sleeps until a line's task comes: no periodic wake-up while the script waits.
    s.rt().run_until([&] { return done.load(); });
    reader.join();
}

} // namespace

void run_script(std::istream& in, session& s) {
    if (s.real_clock())
        run_real(in, s);
    else
        run_virtual(in, s);
}

} // namespace norva_host
