// The state traces of the built-in demos and of the salted games against
// the ones kept in the tree: a change to what the game does in any of them
// shows up here, and is taken in on purpose with
// tests/golden/traces/remake.sh.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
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

// Plays a run in a child on a set and compares its lines with the kept
// trace of that name.
void ExpectKeptTrace(const char *set, const std::string &name, const std::function<void()> &play)
{
    const std::vector<std::string> kept =
        TraceLines(ReadFileBytes(std::string(KORVATH_SOURCE_DIR) + "/tests/golden/traces/" + name));
    ASSERT_FALSE(kept.empty()) << name;
    ChildResult r = RunChild([&] {
        trace::Start(SetDir(set).c_str());
        play();
        fputs(trace::Out().c_str(), stdout);
        fflush(stdout);
        exit(0);
    });
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> lines = TraceLines(r.out);
    // The first line that differs tells when the game went another way.
    for (size_t i = 0; i < kept.size() && i < lines.size(); i++)
        ASSERT_EQ(lines[i], kept[i]) << name << " line " << i + 1;
    EXPECT_EQ(lines.size(), kept.size()) << name;
}

class BuiltinDemoTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(BuiltinDemoTrace, MatchesTheCheckedInTrace)
{
    const TraceCase &c = GetParam();
    ExpectKeptTrace(c.set, std::string(c.set) + "_demo_" + std::to_string(c.demo) + ".txt",
                    [&] { trace::PlayBuiltin(c.demo); });
}

#if QD_SECOND_GAME
INSTANTIATE_TEST_SUITE_P(Kvd, BuiltinDemoTrace, ::testing::Values(TraceCase{"kvd", 0}));
#else
INSTANTIATE_TEST_SUITE_P(Sets, BuiltinDemoTrace,
                         ::testing::Values(TraceCase{"hv1", 0}, TraceCase{"hv1", 1}, TraceCase{"hv1", 2},
                                           TraceCase{"hv1", 3}, TraceCase{"hv6", 0}, TraceCase{"hv6", 1},
                                           TraceCase{"hv6", 2}, TraceCase{"hv6", 3}));
#endif

// The salted games CI plays, from the list kept beside their traces.
struct SaltedCase {
    std::string set;
    int salt, level, frames;
};

void PrintTo(const SaltedCase &c, std::ostream *os) { *os << c.set << " salt " << c.salt << " level " << c.level; }

std::vector<SaltedCase> SaltedGames(void)
{
    std::vector<SaltedCase> games;
    std::ifstream in(std::string(KORVATH_SOURCE_DIR) + "/tests/golden/traces/salted.list");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        SaltedCase c;
        if (line.empty() || line[0] == '#' || !(fields >> c.set >> c.salt >> c.level >> c.frames))
            continue;
        if ((c.set == "kvd") == (QD_SECOND_GAME != 0))
            games.push_back(c);
    }
    return games;
}

class SaltedGameTrace : public ::testing::TestWithParam<SaltedCase> {};

TEST_P(SaltedGameTrace, MatchesTheKeptTrace)
{
    const SaltedCase &c = GetParam();
    char what[64];
    snprintf(what, sizeof what, "salt %d level %d", c.salt, c.level);
    ExpectKeptTrace(c.set.c_str(),
                    c.set + "_random_" + std::to_string(c.salt) + "_" + std::to_string(c.level) + ".txt",
                    [&] { trace::PlayRandom((uint64_t)c.salt, c.level, c.frames, what); });
}

INSTANTIATE_TEST_SUITE_P(Listed, SaltedGameTrace, ::testing::ValuesIn(SaltedGames()));

#if !QD_SECOND_GAME
// The hash holds what decides play and not what the renderer leaves behind:
// a game that goes the same way in the full-screen view traces the same. In
// this one an actor is seen in one view and not in the other without a
// shot or a step turning out otherwise.
TEST(DemoTraceTool, TheViewSizeChangesNoLineOfTheSameGame)
{
    auto play = [](int size) {
        ChildResult r = RunChild([size] {
            trace::Start(SetDir("hv1").c_str());
            viewsize = size;
            NewViewSize(viewsize);
            trace::PlayRandom(9, 1, 2500, "salt 9 level 1");
            fputs(trace::Out().c_str(), stdout);
            fflush(stdout);
            exit(0);
        });
        EXPECT_EQ(r.status, 0) << r.out;
        return TraceLines(r.out);
    };
    const std::vector<std::string> normal = play(19), full = play(21);
    auto play_only = [](std::vector<std::string> lines) {
        for (std::string &line : lines)
            line = line.substr(0, line.find(" hash "));
        return lines;
    };
    // Otherwise this game shows nothing: another salt is needed.
    ASSERT_EQ(play_only(normal), play_only(full));
    EXPECT_EQ(normal, full);
}
#endif

// The tool plays demo data from a file the way the title loop plays a
// built-in demo: the same lines but for the summary's name.
TEST(DemoTraceTool, DemoDataFromElsewherePlaysAsTheBuiltInDemo)
{
    ChildResult r = RunChild([] {
        trace::Start(SetDir(QD_SECOND_GAME ? "kvd" : "hv1").c_str());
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
