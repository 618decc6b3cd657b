// A JACK client that sends back whatever it receives: one input "in" and one output "out" on one
// client of the name given, as a device would show up. Prints "ready" once both ports exist, and
// runs until SIGTERM or SIGINT.
//
//   norva-jack-echo [CLIENT NAME]   (default "norva-echo")
#include <libremidi/backends/jack/config.hpp>
#include <libremidi/backends/jack/error_domain.hpp>
#include <libremidi/libremidi.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> g_stop{false};

// libremidi's inputs and outputs on a client of ours run their cycles from its process callback.
struct peer {
    jack_client_t* client = nullptr;
    std::mutex mutex;
    std::vector<libremidi::jack_callback> inputs, outputs;
    std::optional<libremidi::midi_out> out;
    std::optional<libremidi::midi_in> in;

    static int process(jack_nframes_t frames, void* arg) {
        auto& self = *static_cast<peer*>(arg);
        std::lock_guard lock{self.mutex};
        for (auto& cb : self.inputs)
            cb.callback(static_cast<int>(frames));
        for (auto& cb : self.outputs)
            cb.callback(static_cast<int>(frames));
        return 0;
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::string name = argc > 1 ? argv[1] : "norva-echo";
    std::signal(SIGTERM, [](int) { g_stop = true; });
    std::signal(SIGINT, [](int) { g_stop = true; });

    peer p;
    jack_status_t status{};
    p.client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!p.client) {
        std::fprintf(stderr, "norva-jack-echo: cannot open the JACK client \"%s\" (%d)\n", name.c_str(),
                     int(status));
        return 1;
    }
    jack_set_process_callback(p.client, &peer::process, &p);
    jack_activate(p.client);

    const auto add = [&p](std::vector<libremidi::jack_callback>& list) {
        return [&p, &list](libremidi::jack_callback cb) {
            std::lock_guard lock{p.mutex};
            list.push_back(std::move(cb));
        };
    };
    const auto remove = [&p](std::vector<libremidi::jack_callback>& list) {
        return [&p, &list](int64_t token) {
            std::lock_guard lock{p.mutex};
            std::erase_if(list, [token](const auto& cb) { return cb.token == token; });
        };
    };

    p.out.emplace(libremidi::output_configuration{},
                  libremidi::jack_output_configuration{.client_name = name,
                                                       .context = p.client,
                                                       .set_process_func = add(p.outputs),
                                                       .clear_process_func = remove(p.outputs)});
    p.out->open_virtual_port("out");
    // Runs on JACK's process thread; the output's cycle comes after it and sends the echo out.
    libremidi::input_configuration in_config{.on_message = [&p](const libremidi::message& m) {
        p.out->send_message(m.bytes.data(), m.bytes.size());
    }};
    in_config.ignore_sysex = false;
    in_config.ignore_timing = false;
    in_config.ignore_sensing = false;
    p.in.emplace(std::move(in_config),
                 libremidi::jack_input_configuration{.client_name = name,
                                                     .context = p.client,
                                                     .set_process_func = add(p.inputs),
                                                     .clear_process_func = remove(p.inputs)});
    p.in->open_virtual_port("in");

    std::printf("ready %s\n", jack_get_client_name(p.client));
    std::fflush(stdout);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    p.in.reset();
    p.out.reset();
    jack_deactivate(p.client);
    jack_client_close(p.client);
    return 0;
}
