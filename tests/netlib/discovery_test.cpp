// LAN discovery: unicast on loopback everywhere; broadcast between two network
// namespaces joined by a veth pair when the test runs as root.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "NetTestUtil.h"
#include "netlib/Discovery.h"
#include "netlib/NetDebug.h"
#include "netlib/ReflectJsonUtils.h"
#include "support/LogCapture.h"

using namespace SimpleNetManager;

namespace {

// Only the name varies, so two calls with the same name give equal descriptions, which the test
// for merged records relies on.
RemoteDeviceInfo Device(const std::string& name) {
    RemoteDeviceInfo d;
    d.appName = name;
    d.appVersion = "1.2";
    d.deviceName = "dev";
    d.deviceModel = "model";
    d.platform = 11;
    return d;
}

// Sends one datagram from a fresh socket on 127.0.0.1 and waits (bounded) for an answer.
std::string Probe(int port, const std::string& text, int waitMs = 300) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The wait goes into the microseconds field, which must stay below one million: 300 ms becomes
    // 300000, and waitMs must be under 1000.
    timeval tv{0, waitMs * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    char buf[2048];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    ::close(fd);
    // A timeout, an error and an empty datagram all come back as an empty string.
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

TEST(RemoteDeviceInfo, ReplyTextIsTheMappersJsonWithThePlatformAsNumber) {
    RemoteDeviceInfo d = Device("museum");
    d.otherData["k"] = "v";
    // The text is compared character by character, so the field order and the unquoted platform
    // number are part of the format.
    EXPECT_EQ(ReflectJsonUtils::ToJson(d),
              R"({"appName":"museum","appVersion":"1.2","deviceName":"dev","deviceModel":"model","platform":11,"otherData":{"k":"v"}})");
    auto back = ReflectJsonUtils::FromJson<RemoteDeviceInfo>(ReflectJsonUtils::ToJson(d));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, d);
    EXPECT_EQ(back->otherData.at("k"), "v");
}

TEST(UDPDiscoverServer, AnswersTheExactProbeOnly) {
    UDPDiscoverServer server;
    server.Start(0, "reply-text");
    int port = server.LocalPort();
    ASSERT_GT(port, 0);
    EXPECT_EQ(Probe(port, "UDPDiscover"), "reply-text");
    // The probe must match in case and length: lower case or a trailing space gets no answer.
    // Silence costs the whole timeout, hence the shorter wait.
    EXPECT_EQ(Probe(port, "udpdiscover", 100), "");
    EXPECT_EQ(Probe(port, "UDPDiscover ", 100), "");
    UDPDiscoverServer second;
    // The first server still holds the port here, so a second bind has to throw; closing it
    // earlier would defeat the check.
    EXPECT_ANY_THROW(second.Start(port, "x"));
    server.Close();
}

TEST(DiscoveryPeerManager, FindsAResponderByUnicastAndForgetsItAfterSilence) {
    SimpleNetCore::NetDebug::UseEngineLog();
    UDPDiscoverServer server;
    server.Start(0, ReflectJsonUtils::ToJson(Device("museum")));
    DiscoveryPeerManager m(std::vector<NetworkInfo>{{"127.0.0.1", "255.0.0.0"}});
    // Redirecting the broadcast to loopback before Start lets the responder on this machine be
    // found without a real network.
    m.SetBroadcastAddress("127.0.0.1");
    std::vector<std::string> found, lost;
    m.OnServerDiscover.Add(&found, [&](const RemoteTagetInfo& t) { found.push_back(t.ToString()); });
    m.OnServerLoseFind.Add(&lost, [&](const RemoteTagetInfo& t) { lost.push_back(t.info.appName); });
    m.Start(server.LocalPort());
    EXPECT_EQ(m.BroadcasterCount(), 1u);
    ASSERT_TRUE(nettest::WaitFor([&] { return !found.empty(); }, [&] { m.Update(0.01f); }));
    EXPECT_EQ(found[0], "Name:museum Ip:127.0.0.1, port:" + std::to_string(server.LocalPort()));
    // Both ends close before the silent phase so that no late reply can refresh the record. Update
    // still ages records after the manager's Close.
    server.Close();
    m.Close();
    // Silence: forgotten a little over 3 s of frame time later, once.
    for (int i = 0; i < 30; ++i) m.Update(0.1f);
    // Thirty steps of 0.1 s make about 3.0 s, which must not yet drop the record. The next two
    // bring it to about 3.2 s, past the limit, and the single entry in lost shows that it is
    // reported once.
    EXPECT_TRUE(lost.empty());
    m.Update(0.1f);
    m.Update(0.1f);
    EXPECT_EQ(lost, (std::vector<std::string>{"museum"}));
    EXPECT_TRUE(m.GetDiscoverPeers().empty());
    SimpleNetCore::NetDebug::UseDefaults();
}

TEST(DiscoveryPeerManager, OneRecordPerDescriptionFollowingTheLatestSender) {
    // With no networks there are no broadcasters, so the test feeds replies in through Add and
    // depends on no traffic.
    DiscoveryPeerManager m(std::vector<NetworkInfo>{});
    int discovered = 0;
    m.OnServerDiscover.Add(&discovered, [&](const RemoteTagetInfo&) { ++discovered; });
    m.Start(1);
    EXPECT_EQ(m.BroadcasterCount(), 0u);
    m.Add(Device("a"), {"10.1.0.1", 5000, true});
    // The record for "a" already exists at this point and must still end up with the new timeout
    // of 10.
    m.SetTimeOut(10);
    m.Add(Device("a"), {"10.1.0.2", 5001, true});
    m.Add(Device("a"), {"fe80::1", 5002, false});
    ASSERT_EQ(m.GetDiscoverPeers().size(), 1u);
    auto t = m.GetDiscoverPeers()[0];
    EXPECT_EQ(discovered, 1);
    EXPECT_EQ(t.address.value_or(""), "10.1.0.2");
    EXPECT_EQ(t.addressV6.value_or(""), "fe80::1");
    EXPECT_EQ(t.port, 5002);
    EXPECT_EQ(t.timeOut, 10);
    EXPECT_EQ(t.GetIPAddress(), "10.1.0.2");
    m.Add(Device("b"), {"10.1.0.3", 1, true});
    EXPECT_EQ(discovered, 2);
}

TEST(DiscoveryPeerManager, ReplyThatIsNoDescriptionIsDropped) {
    testsupport::LogCapture log;
    UDPDiscoverServer server;
    server.Start(0, "not json");
    DiscoveryPeerManager m(std::vector<NetworkInfo>{{"127.0.0.1", "255.0.0.0"}});
    m.SetBroadcastAddress("127.0.0.1");
    m.Start(server.LocalPort());
    // Waiting for the logged text proves that the reply arrived; without that, an empty peer list
    // would also pass when nothing was received.
    ASSERT_TRUE(nettest::WaitFor([&] { return log.Contains("Json:not json"); }, [&] { m.Update(0.01f); }));
    EXPECT_TRUE(m.GetDiscoverPeers().empty());
}

// ---- Broadcast in network namespaces

int Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }

// The process id keeps parallel runs apart. Interface names use only its last four digits because
// Linux allows 15 characters there: process 123456 gets va3456 and vb3456.
struct Namespaces {
    std::string a = "nlA" + std::to_string(::getpid()), b = "nlB" + std::to_string(::getpid());
    bool ok = false;
    Namespaces() {
        // The chain stops at the first failing command and leaves ok false, so the test can skip
        // itself on machines that do not permit this setup.
        ok = Shell("ip netns add " + a) == 0 && Shell("ip netns add " + b) == 0 &&
             Shell("ip link add va" + std::to_string(::getpid() % 10000) + " netns " + a + " type veth peer name vb" +
                 std::to_string(::getpid() % 10000) + " netns " + b) == 0 &&
             Shell("ip -n " + a + " addr add 10.231.7.1/24 broadcast 10.231.7.255 dev va" + std::to_string(::getpid() % 10000)) == 0 &&
             Shell("ip -n " + b + " addr add 10.231.7.2/24 broadcast 10.231.7.255 dev vb" + std::to_string(::getpid() % 10000)) == 0 &&
             Shell("ip -n " + a + " link set va" + std::to_string(::getpid() % 10000) + " up") == 0 &&
             Shell("ip -n " + b + " link set vb" + std::to_string(::getpid() % 10000) + " up") == 0;
    }
    // Runs even after a partial setup, where failed deletions are ignored. Removing a namespace
    // also removes the veth end inside it, and with it the other end.
    ~Namespaces() {
        Shell("ip netns del " + a);
        Shell("ip netns del " + b);
    }
};

// Runs f on a thread that has entered the named namespace (sockets made there stay there).
void InNamespace(const std::string& ns, const std::function<void()>& f) {
    // setns moves only the calling thread, so a separate thread keeps the test's own thread in its
    // original namespace. Joining it keeps the captured references valid while f runs.
    std::thread t([&] {
        int fd = ::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        // A failed assertion returns from this lambda only: f is skipped and the failure recorded,
        // but the calling test goes on.
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::setns(fd, CLONE_NEWNET), 0);
        ::close(fd);
        f();
    });
    t.join();
}

TEST(DiscoveryBroadcast, ClientFindsTheServerByLimitedBroadcastAcrossAVethPair) {
    if (::geteuid() != 0 || Shell("ip -V") != 0) GTEST_SKIP() << "needs root and iproute2 to make network namespaces";
    // Declared before the server and the manager, so it is destroyed after them and their sockets
    // are closed before the namespaces are deleted.
    Namespaces ns;
    if (!ns.ok) GTEST_SKIP() << "could not create network namespaces with a veth pair here";
    UDPDiscoverServer server;
    std::unique_ptr<DiscoveryPeerManager> m;
    InNamespace(ns.a, [&] { server.Start(39132, ReflectJsonUtils::ToJson(Device("nsserver"))); });
    std::vector<NetworkInfo> local;
    InNamespace(ns.b, [&] {
        // The networks must be listed inside the namespace, or the machine's own interfaces would
        // be returned.
        local = NetUtils::GetAllLocalNetworks();
        m = std::make_unique<DiscoveryPeerManager>(local);
        m->Start(39132);
    });
    // Only the veth end was given an address and brought up in this namespace, so exactly one
    // network is expected; its /24 prefix is the mask 255.255.255.0.
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].IPAddress, "10.231.7.2");
    EXPECT_EQ(local[0].SubnetMask, "255.255.255.0");
    std::vector<RemoteTagetInfo> found;
    m->OnServerDiscover.Add(&found, [&](const RemoteTagetInfo& t) { found.push_back(t); });
    ASSERT_TRUE(nettest::WaitFor([&] { return !found.empty(); }, [&] { m->Update(0.01f); }));
    EXPECT_EQ(found[0].info.appName, "nsserver");
    EXPECT_EQ(found[0].GetIPAddress(), "10.231.7.1");
    m->Close();
    server.Close();
}

}  // namespace
