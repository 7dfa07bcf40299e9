/*
 * Runs single shards against local servers and looks at the raw samples, without the statistics in
 * between. `prepare` reads, validates and builds a plan and gives the runner an output that
 * records what it is told; `run_shard` then blocks until the run is over, after which the tests
 * read the samples, the reason of the end and the server's own records. The server side matters as
 * much as the samples, since it shows what was really sent and over how many connections. One test
 * needs no run and checks the arithmetic of the load curve.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <thread>

#include "http/test_servers.h"
#include "load/plan_validation.h"
#include "load/shard_runner.h"

namespace lk::load {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Keeps every sample and counts ticks by the application's rule (start + n s + 150 ms).
class RecordingOutput : public ShardOutput {
public:
    explicit RecordingOutput(Clock::time_point start) : m_start(start) { }
    void sample(WireSample sample) override { samples.push_back(std::move(sample)); }
    // The time depends on the number of ticks so far: the first is due at 1.15 s after the start,
    // the next at 2.15 s. It comes from the start and not from the last tick, so delays do not add
    // up.
    Clock::time_point tick_due() const override { return m_start + std::chrono::seconds(ticks + 1) + 150ms; }
    void tick(std::uint64_t, double, std::uint64_t) override { ++ticks; }
    // Called at the end of a run; `finished` lets a test tell a complete run from one that
    // returned early.
    void finish(std::uint64_t peak_users, double, std::uint64_t) override
    {
        peak = peak_users;
        finished = true;
    }
    std::vector<WireSample> samples;
    std::uint64_t ticks = 0;
    std::uint64_t peak = 0;
    bool finished = false;

private:
    Clock::time_point m_start;
};

struct PreparedRun {
    SharedShardPlan plan;
    // Points into the output that `runner` owns, so it is valid only as long as the runner is.
    RecordingOutput* output = nullptr;
    ShardRunner runner;
};

// `max_users` goes to the shard's place, separately from the plan's own `maxUsers`. `jar` holds
// cookie lines for the users to start with and is empty in most tests.
PreparedRun prepare(const std::string& json, std::uint64_t max_users, std::vector<std::string> jar = {})
{
    auto plan = read_load_plan(Json::parse(json));
    EXPECT_TRUE(plan.ok()) << plan.error();
    auto schedule = validate_load_plan(plan.value());
    EXPECT_TRUE(schedule.ok()) << schedule.error();
    // The shard and the output get the same start, so sample times and tick times count from one
    // moment.
    auto start = Clock::now();
    auto shard = build_shard_plan(plan.value(), schedule.release_value(), std::make_shared<const network::Network>(),
        std::move(jar), nullptr, std::nullopt, start, ShardPlace {0, 1, max_users});
    EXPECT_TRUE(shard.ok()) << shard.error();
    PreparedRun run;
    run.plan = shard.release_value();
    auto output = std::make_unique<RecordingOutput>(start);
    // The plain pointer has to be taken before the output is moved into the runner.
    run.output = output.get();
    run.runner = new_shard_runner(run.plan, std::move(output));
    return run;
}

// A run that recorded no outcome gives "-", which keeps it apart from each real reason.
std::string reason_of(const ShardPlan& plan)
{
    return plan.control.outcome().value_or(std::pair {std::string("-"), std::nullopt}).first;
}

// A login that hands out a token per connection and a page that wants it back.
struct TokenService {
    // Guards `authorizations`, which the handlers fill while several connections may be served at
    // once. The login counter is atomic and needs no lock.
    std::mutex lock;
    std::vector<std::string> authorizations;
    std::atomic<int> logins {0};
    // Declared last, so the server starts when the members its handlers use exist, and stops
    // before they are destroyed. The handlers hold `this`, so the service has to stay where it was
    // built.
    testing::TestServer server {testing::http_router({
        {"/login",
            [this](const testing::PeerRequest&, testing::PeerConnection& c) {
                int n = ++logins;
                c.write(testing::http_response(
                    200, "OK", {{"Content-Type", "application/json"}}, R"({"token":"t)" + std::to_string(n) + "\"}"));
            }},
        {"/me",
            [this](const testing::PeerRequest& request, testing::PeerConnection& c) {
                {
                    std::lock_guard guard(lock);
                    authorizations.push_back(request.header("authorization"));
                }
                // Handed-out tokens begin with "t". A template sent unfilled begins with a brace
                // and gets 401, which the plan's status check turns into a failed sample.
                int status = request.header("authorization").starts_with("t") ? 200 : 401;
                c.write(testing::http_response(status, "X", {}, "me"));
            }},
    })};
};

TEST(ShardRun, UsersPassWithTheirOwnValuesOverKeptConnections)
{
    TokenService service;
    std::string base = "http://127.0.0.1:" + std::to_string(service.server.port());
    // Two passes for each of three users end the run long before the 60 s of the curve are over.
    PreparedRun run = prepare(R"({"id":"r","model":"users","points":[[0,3],[60000,3]],"passesPerUser":2,
        "groups":[{"name":"both","first":0,"last":1}],
        "requests":[{"name":"login","method":"post","url":")" +
            base + R"(/login","body":{"kind":"text","text":"{}"},
            "extract":[{"name":"token","from":"json","path":"$.token"}]},
          {"name":"me","method":"GET","url":")" +
            base + R"(/me","body":{"kind":"none"},
            "headers":[{"key":"Authorization","value":"{{token}}"}],
            "checks":[{"kind":"status","ranges":[[200,200]]}]}]})",
        3);
    run_shard(run.runner);
    const auto& samples = run.output->samples;
    ASSERT_TRUE(run.output->finished);
    EXPECT_EQ(reason_of(*run.plan), "done");
    // Three users times two passes times three samples, 18 in all: the login, the page and the
    // group `both`, which is reported as a sample of its own.
    ASSERT_EQ(samples.size(), 3u * 2 * 3);
    std::map<std::uint64_t, int> per_request;
    for (const auto& sample : samples) {
        ++per_request[sample.r];
        // The streamed text is only read when the check fails, and then `f` is the member that is
        // set.
        ASSERT_TRUE(sample.a) << sample.f->second;
        EXPECT_FALSE(sample.a->x) << sample.a->x->k;
        EXPECT_GE(sample.at, 0);
    }
    // Index 2 is the group: groups are numbered after the plan's two requests. Each index appears
    // once per user and pass, so 6 times.
    EXPECT_EQ(per_request, (std::map<std::uint64_t, int> {{0, 6}, {1, 6}, {2, 6}}));
    EXPECT_EQ(run.output->peak, 3u);
    // One connection per user, kept over both passes; every page call carried its user's token.
    EXPECT_EQ(service.server.connections(), 3u);
    EXPECT_EQ(service.logins.load(), 6);
    std::lock_guard guard(service.lock);
    for (const auto& authorization : service.authorizations)
        EXPECT_TRUE(authorization.starts_with("t")) << authorization;
}

// The server takes requests and does not answer until it is released, so only an abort can end
// these transfers.
TEST(ShardRun, AnAbortEndsTransfersThatHangAndAStopKeepsTheFirstReason)
{
    std::mutex lock;
    std::condition_variable arrived;
    int waiting = 0;
    bool released = false;
    testing::TestServer server([&](testing::PeerConnection& connection) {
        if (!testing::read_request(connection))
            return;
        std::unique_lock guard(lock);
        ++waiting;
        arrived.notify_all();
        // Waiting gives up the lock, so the second connection can get in and be counted too.
        arrived.wait(guard, [&] { return released; });
    });
    PreparedRun run = prepare(R"({"id":"r","model":"users","points":[[0,2],[600000,2]],
        "requests":[{"name":"hang","method":"GET","url":")" +
            server.url("/") + R"(","body":{"kind":"none"}}]})",
        2);
    // `run_shard` blocks, so it needs a thread of its own while the test stops the run from
    // outside.
    std::thread conductor([&] { run_shard(run.runner); });
    {
        std::unique_lock guard(lock);
        // Both transfers have to be under way before the stop; otherwise the test could end a run
        // that had not sent anything.
        ASSERT_TRUE(arrived.wait_for(guard, 10s, [&] { return waiting == 2; }));
    }
    // The last argument asks to cut off running transfers as well. The second call comes too late
    // to change anything: reason and message stay those of the first.
    run.plan->control.stop("stopped", std::string("by the user"), true);
    run.plan->control.stop("done", std::nullopt, false);
    // The server still holds both connections at this point, so a return from `join` proves that
    // the abort ended the transfers.
    conductor.join();
    {
        std::lock_guard guard(lock);
        // Only now may the handlers go on; they have to leave before the server can be destroyed.
        released = true;
    }
    arrived.notify_all();
    EXPECT_TRUE(run.output->finished);
    // Transfers that were cut off are not reported, neither as answers nor as failures.
    EXPECT_TRUE(run.output->samples.empty());
    auto outcome = run.plan->control.outcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->first, "stopped");
    EXPECT_EQ(outcome->second, "by the user");
}

// 20 arrivals a second over 500 ms make 10 arrivals. Each runs one pass of two requests, so 20
// samples, 10 of them for `/a`. At most three users share the work, however the arrivals fall.
TEST(ShardRun, ArrivalsComeAtTheRateAndEachRunsOnePass)
{
    testing::RecordingServer server;
    PreparedRun run = prepare(R"({"id":"r","model":"rate","maxUsers":3,"points":[[0,20],[500,20]],
        "requests":[{"name":"a","method":"GET","url":")" +
            server.base_url() + R"(/a?q={{$randomInt}}","body":{"kind":"none"}},
          {"name":"b","method":"GET","url":")" +
            server.base_url() + R"(/b","body":{"kind":"none"}}]})",
        3);
    run_shard(run.runner);
    EXPECT_EQ(reason_of(*run.plan), "-"); // a rate run that ran out of schedule records no reason
    EXPECT_EQ(run.output->samples.size(), 20u);
    auto requests = server.take();
    ASSERT_EQ(requests.size(), 20u);
    int with_number = 0;
    // Counts the calls of `/a` whose template was filled: a brace left in the target would mean
    // that the text went out as typed.
    for (const auto& request : requests)
        with_number += request.target.starts_with("/a?q=") && request.target.find("{{") == std::string::npos;
    EXPECT_EQ(with_number, 10);
    EXPECT_LE(run.output->peak, 3u);
}

// The cookie line contains a zero byte, so the length of 31 is given explicitly; without it the
// text would end at that byte. The plan asks for ten minutes, yet the run ends at once with
// "failed" and sends nothing, because a user without its cookies would test something else.
TEST(ShardRun, UsersWhoseCookiesAreRefusedEndTheRunAsFailed)
{
    testing::RecordingServer server;
    PreparedRun run = prepare(R"({"id":"r","model":"users","points":[[0,2],[600000,2]],"cookies":true,
        "requests":[{"name":"a","method":"GET","url":")" +
            server.base_url() + R"(/","body":{"kind":"none"}}]})",
        2, {std::string("127.0.0.1\tFALSE\t/\tFALSE\t0\ta\tb\0c", 31)});
    run_shard(run.runner);
    auto outcome = run.plan->control.outcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->first, "failed");
    EXPECT_TRUE(run.output->samples.empty());
    EXPECT_TRUE(server.take().empty());
}

TEST(UserSchedule, TheCurveGivesUsersArrivalsAndScenarios)
{
    // Values between points lie on a straight line: halfway through it is 5, and at 9500 ms it is
    // 9.5, which rounds to 10 users. After the last point the curve keeps its level, and without
    // points it is 0.
    std::vector<LoadPoint> ramp {{0, 0}, {10000, 10}};
    EXPECT_DOUBLE_EQ(schedule_value(ramp, 5000), 5);
    EXPECT_EQ(std::round(schedule_value(ramp, 9500)), 10);
    EXPECT_DOUBLE_EQ(schedule_value(ramp, 20000), 10);
    EXPECT_DOUBLE_EQ(schedule_value({}, 5), 0);

    std::vector<LoadPoint> rate {{0, 10}, {1000, 10}};
    // Arrivals come in the middle of their share of time: at 10 a second each has 100 ms, so the
    // first comes at 50 ms and the last at 950 ms. An eleventh does not fit into the second, and
    // the result is empty.
    for (std::uint64_t a = 0; a < 10; ++a)
        EXPECT_NEAR(*arrival_time(rate, a), 50 + 100 * static_cast<double>(a), 1e-9) << a;
    EXPECT_FALSE(arrival_time(rate, 10));

    ShardPlan plan;
    plan.scenarios = {{0.75, {0}}, {0.25, {1}}};
    // The caller keeps the counts and adds each pick itself. Shares of 0.75 and 0.25 give three
    // picks to one over four calls, with the rarer scenario mixed in and not left to the end.
    std::vector<double> counts {0, 0};
    std::vector<std::size_t> chosen;
    for (int i = 0; i < 4; ++i) {
        chosen.push_back(choose_scenario(plan, counts));
        ++counts[chosen.back()];
    }
    EXPECT_EQ(chosen, (std::vector<std::size_t> {0, 0, 1, 0}));
}

} // namespace
} // namespace lk::load

namespace lk::load {
namespace {

// Follows one user through five requests and checks how each looked on arrival. The same variable
// is used in a URL, a body and a user name, since each place treats its text differently.
TEST(LoadTransfer, RequestsGoOutAsTheirTemplatesAndOptionsSay)
{
    testing::RecordingServer server;
    std::string base = server.base_url();
    PreparedRun run = prepare(R"({"id":"r","model":"users","points":[[0,1],[60000,1]],"passesPerUser":1,
        "cookies":true,"variables":[["q","a é"]],
        "requests":[
          {"name":"escaped","method":"GET","url":")" +
            base + R"(/t/{{q}}","body":{"kind":"none"},
            "headers":[{"key":"Cookie","value":" a=1; "},{"key":"cookie","value":" b=2 "},{"key":"X-Empty","value":""},
              {"key":"X-Two","value":"a\r\nb"}]},
          {"name":"raw","method":"GET","url":")" +
            base + R"(/raw/a é","body":{"kind":"none"}},
          {"name":"post","method":"POST","url":")" +
            base + R"(/post","body":{"kind":"none"},
            "headers":[{"key":"user-AGENT","value":"mine"}]},
          {"name":"head","method":"HEAD","url":")" +
            base + R"(/head","body":{"kind":"text","text":"x"}},
          {"name":"get body","method":"GET","url":")" +
            base + R"(/get","body":{"kind":"text","text":"v={{q}}"},
            "basic":{"username":"u{{q}}","password":"p"}}]})",
        1);
    run_shard(run.runner);
    // Typed without a template, the space goes to libcurl as written, which refuses it.
    ASSERT_EQ(run.output->samples.size(), 5u);
    ASSERT_TRUE(run.output->samples[1].f);
    EXPECT_EQ(run.output->samples[1].f->first, "url");
    // The second request was refused before it was sent, so the server has four of five. The blank
    // entry put in its place makes the indices below match the order of the plan.
    auto requests = server.take();
    ASSERT_EQ(requests.size(), 4u);
    requests.insert(requests.begin() + 1, testing::PeerRequest {});
    // A value filled into a URL is percent-encoded: the space becomes %20 and é its two UTF-8
    // bytes. The body further down gets the same value unchanged.
    EXPECT_EQ(requests[0].target, "/t/a%20%C3%A9");
    // Cookie headers that differ only in case are joined into one, without the outer spaces and
    // the trailing semicolon.
    EXPECT_EQ(requests[0].header("cookie"), "a=1; b=2");
    EXPECT_EQ(requests[0].header("user-agent"), "Larkspire/0.8.1");
    EXPECT_EQ(requests[0].all("x-empty").size(), 1u);
    // Carriage return and line feed each become a space, so a value cannot begin a new header
    // line.
    EXPECT_EQ(requests[0].header("x-two"), "a  b");
    EXPECT_EQ(requests[0].header("expect"), "");
    EXPECT_EQ(requests[2].method, "POST");
    // A header given in the plan replaces the default one whatever its case, so exactly one is
    // sent.
    EXPECT_EQ(requests[2].all("user-agent"), (std::vector<std::string> {"mine"}));
    // A POST without a body still states its length as 0 and claims no content type.
    EXPECT_EQ(requests[2].header("content-length"), "0");
    EXPECT_EQ(requests[2].header("content-type"), "");
    EXPECT_EQ(requests[3].method, "HEAD");
    // The plan gives this HEAD request a body, but none is sent, while the GET below does send its
    // own.
    EXPECT_EQ(requests[3].body, "");
    EXPECT_EQ(requests[4].method, "GET");
    EXPECT_EQ(requests[4].body, "v=a é");
    EXPECT_EQ(requests[4].header("authorization"), "Basic " + std::string("dWEgw6k6cA=="));
}

TEST(LoadTransfer, AConnectionThatIsRefusedIsATransportFailure)
{
    int port = 0;
    {
        // The server is started only to learn a free port. Once it is destroyed, nothing listens
        // there and a connection is refused.
        testing::TestServer closed([](testing::PeerConnection&) {});
        port = closed.port();
    }
    PreparedRun run = prepare(R"({"id":"r","model":"users","points":[[0,1],[60000,1]],"passesPerUser":1,
        "requests":[{"name":"gone","method":"GET","url":"http://127.0.0.1:)" +
            std::to_string(port) + R"(/","body":{"kind":"none"}},
          {"name":"bad","method":"GET","url":"http://127.0.0.1:1/\u0000","body":{"kind":"none"}}]})",
        1);
    run_shard(run.runner);
    // Both requests fail without an answer and still give a sample each: a failure does not end
    // the pass. The second URL holds a zero character, written as a JSON escape, and is refused as
    // a URL before any connection is tried.
    ASSERT_EQ(run.output->samples.size(), 2u);
    ASSERT_TRUE(run.output->samples[0].f);
    EXPECT_EQ(run.output->samples[0].f->first, "connect");
    ASSERT_TRUE(run.output->samples[1].f);
    EXPECT_EQ(run.output->samples[1].f->first, "url");
    EXPECT_EQ(run.output->samples[1].f->second.find("Bad URL: [75] "), 0u) << run.output->samples[1].f->second;
}

} // namespace
} // namespace lk::load

namespace lk::load {
namespace {

TEST(LoadTransfer, ThePhasesFitInTheWholeTransfer)
{
    testing::TestServer server(
        testing::http_router({{"/", [](const testing::PeerRequest&, testing::PeerConnection& c) {
                                   c.write(testing::http_response(200, "OK", {}, std::string(20000, 'b')));
                               }}}));
    PreparedRun run = prepare(
        R"({"id":"r","model":"users","points":[[0,1],[60000,1]],"passesPerUser":3,"newConnection":true,
        "requests":[{"name":"a","method":"GET","url":")" +
            server.url("/") + R"(","body":{"kind":"none"}}]})",
        1);
    run_shard(run.runner);
    ASSERT_EQ(run.output->samples.size(), 3u);
    for (const auto& sample : run.output->samples) {
        ASSERT_TRUE(sample.a);
        const auto& p = sample.a->p;
        // The count is the size of the body alone; the bytes of the headers are not part of it.
        EXPECT_EQ(sample.a->n, 20000u);
        EXPECT_EQ(p[2], 0.0); // no TLS
        // Up to the time between connect and pretransfer, which no phase counts.
        EXPECT_LE(p[0] + p[1] + p[2] + p[3] + p[4], sample.a->ms + 1e-9);
        EXPECT_GT(p[3], 0.0);
    }
    EXPECT_EQ(server.connections(), 3u); // a new connection for every request
}

} // namespace
} // namespace lk::load
