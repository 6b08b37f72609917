// The state traces of the built-in demos against the ones checked in: a
// change to what the game does in any demo shows up here, and is taken
// in on purpose with tests/golden/traces/remake.sh.
#include <gtest/gtest.h>

#include <sstream>

#include "child.h"
#include "screen_fixture.h"
#include "trace/trace.h"

namespace {

struct TraceCase {
    const char *set;
    int demo;
};

void PrintTo(const TraceCase &c, std::ostream *os) { *os << c.set << " demo " << c.demo; }

// The trace lines of a child's output (the engine prints besides them).
std::vector<std::string> TraceLines(const std::string &out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.rfind("at ", 0) || !line.rfind("died ", 0) || !line.rfind("end ", 0) || !line.rfind("# ", 0))
            lines.push_back(line);
    return lines;
}

class BuiltinDemoTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(BuiltinDemoTrace, MatchesTheCheckedInTrace)
{
    const TraceCase &c = GetParam();
    const std::string name = std::string(c.set) + "_demo" + std::to_string(c.demo) + ".txt";
    const std::vector<std::string> golden =
        TraceLines(ReadFileBytes(std::string(KORVATH_SOURCE_DIR) + "/tests/golden/traces/" + name));
    ASSERT_FALSE(golden.empty()) << name;
    ChildResult r = RunChild([&] {
        trace::Start(screen_fixture::SetDir(c.set).c_str());
        trace::PlayBuiltin(c.demo);
        fputs(trace::Out().c_str(), stdout);
        fflush(stdout);
        exit(0);
    });
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> lines = TraceLines(r.out);
    // The first line that differs tells when the game went another way.
    for (size_t i = 0; i < golden.size() && i < lines.size(); i++)
        ASSERT_EQ(lines[i], golden[i]) << name << " line " << i + 1;
    EXPECT_EQ(lines.size(), golden.size()) << name;
}

#if QD_SECOND_GAME
INSTANTIATE_TEST_SUITE_P(Kvd, BuiltinDemoTrace, ::testing::Values(TraceCase{"kvd", 0}));
#else
INSTANTIATE_TEST_SUITE_P(Sets, BuiltinDemoTrace,
                         ::testing::Values(TraceCase{"hv1", 0}, TraceCase{"hv1", 1}, TraceCase{"hv1", 2},
                                           TraceCase{"hv1", 3}, TraceCase{"hv6", 0}, TraceCase{"hv6", 1},
                                           TraceCase{"hv6", 2}, TraceCase{"hv6", 3}));
#endif

// The tool plays demo data from a file the way the title loop plays a
// built-in demo: the same lines but for the summary's name.
TEST(DemoTraceTool, DemoDataFromElsewherePlaysAsTheBuiltInDemo)
{
    ChildResult r = RunChild([] {
        trace::Start(screen_fixture::SetDir(QD_SECOND_GAME ? "kvd" : "hv1").c_str());
        CA_CacheGrChunk(T_DEMO0);
        const byte *data = grsegs[T_DEMO0];
        std::vector<uint8_t> bytes(data, data + (data[1] | data[2] << 8));
        trace::PlayBuiltin(0);
        std::string builtin = trace::Out();
        trace::PlayStream(bytes, false, "demo 0");
        printf("%s", builtin.c_str());
        exit(builtin == trace::Out() ? 0 : 2);
    });
    EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace
