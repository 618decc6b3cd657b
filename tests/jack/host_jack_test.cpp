// norva-host with --midi system:jack on a JACK server of the test's own, with a peer that sends
// back what it receives: what a user trying the object on JACK from a terminal sees.
#include "tests/jack/jack_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

using jack_test::child;
using jack_test::jack_server;
using testing::HasSubstr;
using testing::Not;

std::vector<std::string> lines_with(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    std::istringstream in{text};
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

// After opening: the first cycles that run new code of a client may come late (under
// ThreadSanitizer every time), and JACK drops what a late cycle carries; the answer to this one is
// not looked for.
const std::string warm_up = "!wait 300\naux_send 240 125 0 247\n!wait 500\n";

class HostOnJack : public testing::Test {
protected:
    void SetUp() override {
        if (const auto why = jack_test::why_no_jack(); !why.empty()) GTEST_SKIP() << why;
        server.start();
        start_peer();
    }

    void start_peer() {
        peer = std::make_unique<child>(std::vector<std::string>{jack_test::echo_peer_path()}, server.folder(),
                                       "peer" + std::to_string(++peers));
        ASSERT_TRUE(peer->wait_for_output("ready")) << peer->errors();
    }

    std::unique_ptr<child> host(const std::vector<std::string>& box_args = {}) {
        std::vector<std::string> argv{jack_test::host_path(), "--midi", "system:jack"};
        if (!box_args.empty()) argv.push_back("--");
        argv.insert(argv.end(), box_args.begin(), box_args.end());
        return std::make_unique<child>(argv, server.folder(), "host");
    }

    jack_server server;
    std::unique_ptr<child> peer;
    int peers = 0;
};

TEST_F(HostOnJack, TwoConnectsAStatusAndAnAuxRoundTripAllSucceed) {
    auto run = host();
    run->write("bang\n!wait 500\nbang\nstatus\nports\naux_open norva-echo\n" + warm_up +
               "aux_send 240 125 1 2 3 247\n!wait 300\naux_close\n");
    ASSERT_EQ(run->wait(), 0) << run->output() << run->errors();
    const auto out = run->output();

    EXPECT_THAT(lines_with(out, "failed"), testing::IsEmpty()) << out;
    EXPECT_EQ(lines_with(out, "outlet 1: pellan_count 0").size(), 2u) << out; // both connects ran
    // The peer's ports, named as JACK names them, its client as their model.
    EXPECT_THAT(out, HasSubstr("\"norva-echo:out\"  [norva-echo]"));
    EXPECT_THAT(out, HasSubstr("\"norva-echo:in\"  [norva-echo]"));
    EXPECT_THAT(out, Not(HasSubstr("libremidi client")));
    EXPECT_THAT(out, Not(HasSubstr("norva-host:"))); // our own ports are no device
    EXPECT_THAT(out, HasSubstr("outlet 1: input 0 norva-echo:out"));
    EXPECT_THAT(out, HasSubstr("outlet 1: output 0 norva-echo:in"));
    // Out through JACK to the peer and back.
    EXPECT_THAT(out, HasSubstr("outlet 1: aux_open norva-echo:in"));
    EXPECT_THAT(out, HasSubstr("outlet 1: aux_rx 240 125 1 2 3 247"));
}

TEST_F(HostOnJack, AnUnknownBackendNamesTheOnesThisBuildHas) {
    for (const std::string api : {"nosuch", "coremidi"}) {
        child run{{jack_test::host_path(), "--midi", "system:" + api}, server.folder(), "host-" + api};
        EXPECT_EQ(run.wait(), 2) << api;
        EXPECT_THAT(run.errors(), HasSubstr("--midi system:" + api)) << api;
        EXPECT_THAT(run.errors(), HasSubstr("jack")) << api; // among those it has
    }
}

TEST_F(HostOnJack, TheServerDyingGivesClearErrorsAndAConnectAfterItComesBackWorks) {
    auto run = host({"@poll", "200"});
    run->write("bang\naux_open norva-echo\n" + warm_up + "aux_send 240 125 1 247\n!wait 300\n");
    ASSERT_TRUE(run->wait_for_output("aux_rx 240 125 1 247")) << run->output() << run->errors();

    server.stop();
    peer->stop();
    // A patch that goes on sending: one line for the whole failing streak, not one per send.
    std::string sends;
    for (int i = 0; i < 50; ++i)
        sends += "aux_send 240 125 2 247\n!wait 10\n";
    run->write("!wait 300\n" + sends + "status\nbang\n!wait 300\n");
    ASSERT_TRUE(run->wait_for_output("port enumeration failed")) << run->output();
    // The connect after it, or the tick that heard every port go, whichever came first.
    ASSERT_TRUE(run->wait_for_output("auto_connect failed")) << run->output();
    {
        const auto out = run->output();
        // Its ports' going closes the aux port, whichever told it first: the removal ("aux_send: no
        // aux port open" then) or a send failing ("aux_send failed: ... the server has gone away").
        EXPECT_THAT(out, HasSubstr("outlet 1: aux_closed norva-echo:in"));
        EXPECT_EQ(lines_with(out, "error: aux_send").size(), 1u) << out;
        EXPECT_THAT(out, HasSubstr("aux port: (closed)   waiting for \"norva-echo:in\" to come back"));
        EXPECT_THAT(
            out, HasSubstr("port enumeration failed: JACK: opening the client \"norva-host\" failed: Unable "
                           "to connect to the JACK server"));
        EXPECT_THAT(out,
                    HasSubstr("error: auto_connect failed: JACK: opening the client \"norva-host\" failed"));
    }

    server.start();
    start_peer();
    run->write("bang\naux_open norva-echo\n" + warm_up + "aux_send 240 125 3 247\n!wait 300\n");
    ASSERT_EQ(run->wait(), 0) << run->output() << run->errors(); // no crash, no hang
    const auto out = run->output();
    const auto reopened = out.rfind("outlet 1: aux_open norva-echo:in");
    ASSERT_GT(reopened, out.find("auto_connect failed")) << out;
    const auto back = out.substr(reopened);
    EXPECT_THAT(lines_with(back, "failed"), testing::IsEmpty()) << back;
    EXPECT_THAT(back, HasSubstr("outlet 1: aux_rx 240 125 3 247"));
}

// The peer restarting is a replug on JACK: its ports go and come back under the same names, and the
// aux port's old connection reaches nobody. It is reopened and carries traffic again.
TEST_F(HostOnJack, TheAuxPortFollowsItsPeerRestarting) {
    auto run = host({"@poll", "200"});
    run->write("bang\naux_open norva-echo\n" + warm_up + "aux_send 240 125 1 247\n!wait 300\n");
    ASSERT_TRUE(run->wait_for_output("aux_rx 240 125 1 247")) << run->output() << run->errors();

    peer->stop();
    start_peer();
    run->write("!wait 600\n" + warm_up + "aux_send 240 125 2 247\n!wait 300\n");
    ASSERT_TRUE(run->wait_for_output("aux_rx 240 125 2 247")) << run->output() << run->errors();
    const auto out = run->output();
    EXPECT_THAT(lines_with(out, "outlet 1: aux_open norva-echo:in").size(), 2u) << out;
    EXPECT_THAT(lines_with(out, "failed"), testing::IsEmpty()) << out;
}

} // namespace
