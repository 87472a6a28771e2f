// levelcheck: plays the levels with the runner's bot over many seeds, in parallel processes, and
// prints per level the win rate, the score's mean and spread, the mean stars, the three-star
// wins and the swaps used or seconds left, as a table or as one JSON line:
//
//   levelcheck [--seeds N] [--levels A-B] [--bot random|greedy] [--json] [--jobs N]
//   levelcheck --docs docs/levels.md [--seeds N]     (both bots, written as the levels page)
//
// Exits 0 when every run ended with a report, 1 when some run failed (each failure is listed),
// 2 on a bad option.

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "tools/levelcheck/LevelRuns.h"
#include "tools/levelcheck/LevelStats.h"

namespace {

using orbita::tools::LevelRuns;
using orbita::tools::LevelStats;
using orbita::tools::RunJob;

constexpr const char* USAGE =
    "Usage: levelcheck [--seeds N] [--levels A-B] [--bot random|greedy] [--json] [--jobs N]\n"
    "       levelcheck --docs FILE [--seeds N] [--levels A-B] [--jobs N]\n"
    "  --seeds N     seeds 1 to N of each level (default 50)\n"
    "  --levels A-B  the levels from A to B, or --levels A for one (default: every level of the build)\n"
    "  --bot B       random (default) or greedy\n"
    "  --json        one JSON line instead of the table\n"
    "  --jobs N      runs at a time (default: the machine's cores, at least 2)\n"
    "  --docs FILE   both bots, written to FILE as the levels page and printed\n"
    "  --orbita BIN  the game binary to run (default: the one of this build)\n";

// Zero in `lastLevel` and `jobs` means "not given". Parse refuses zero for both, so it can't come
// from the command line.
struct Options {
    int seeds = 50;
    int firstLevel = 0;
    int lastLevel = 0;  // 0: every level of the build
    std::string bot = "random";
    bool json = false;
    bool help = false;
    int jobs = 0;
    std::string docs;
    std::string orbita = ORBITA_BINARY;
};

// The whole text must be a number: "12x" stops at the x and fails, as do an empty text and a value
// too large for int. `out` may already be changed on failure, so callers must drop it then.
bool ParseInt(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "3-7" gives 3 and 7, and a lone "4" gives 4 and 4. The first dash splits, so "-3" has an empty
// first half and fails. Order and range are left to Parse.
bool ParseLevels(const std::string& text, Options& o) {
    const auto dash = text.find('-');
    if (dash == std::string::npos) return ParseInt(text, o.firstLevel) && ParseInt(text, o.lastLevel);
    return ParseInt(text.substr(0, dash), o.firstLevel) && ParseInt(text.substr(dash + 1), o.lastLevel);
}

// Each accepted option ends in `continue`; whatever reaches the bottom of the loop is an error, be
// it an unknown name or a value out of range. When an option is repeated, the last one wins.
std::optional<Options> Parse(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string v = hasValue ? argv[i + 1] : "";
        if (a == "--json" || a == "--help") {
            (a == "--json" ? o.json : o.help) = true;
            continue;
        }
        // Only the last argument can lack a value. A known option there is told so, and anything
        // else is unknown; an unknown option followed by more text gets the "bad option" message
        // below instead.
        if (!hasValue) {
            error =
                a == "--seeds" || a == "--levels" || a == "--bot" || a == "--jobs" || a == "--docs" || a == "--orbita"
                    ? a + " needs a value"
                    : "unknown option " + a;
            return std::nullopt;
        }
        ++i;
        if (a == "--seeds" && ParseInt(v, o.seeds) && o.seeds >= 1 && o.seeds <= 100000) continue;
        if (a == "--levels" && ParseLevels(v, o) && o.firstLevel >= 1 && o.lastLevel >= o.firstLevel) continue;
        if (a == "--bot" && (v == "random" || v == "greedy")) {
            o.bot = v;
            continue;
        }
        if (a == "--jobs" && ParseInt(v, o.jobs) && o.jobs >= 1 && o.jobs <= 256) continue;
        if (a == "--docs") {
            o.docs = v;
            continue;
        }
        if (a == "--orbita") {
            o.orbita = v;
            continue;
        }
        error = "bad option " + a + " " + v +
                " (--seeds 1 to 100000, --levels A-B or A, --bot random|greedy, --jobs 1 to 256)";
        return std::nullopt;
    }
    return o;
}

// The level numbers of the build: "Level n" at build index n.
std::vector<int> BuildLevels(std::string& error) {
    std::ifstream in(std::string(ORBITA_ASSETS_DIR) + "/build.json");
    // A missing file and malformed JSON both end as a discarded value, so one check covers them
    // along with a wrong shape.
    const nlohmann::json build = nlohmann::json::parse(in, nullptr, false);
    std::vector<int> levels;
    if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array()) {
        error = "cannot read " + std::string(ORBITA_ASSETS_DIR) + "/build.json";
        return levels;
    }
    const auto& scenes = build["scenes"];
    // Name and position must agree: "Level 3" counts at index 3 but not at index 4. LevelRuns
    // passes the level number as the build index, so a mismatch would play another scene. Index 0
    // is not looked at.
    for (std::size_t i = 1; i < scenes.size(); ++i) {
        if (scenes[i] == "Level " + std::to_string(i)) levels.push_back(static_cast<int>(i));
    }
    return levels;
}

// Plays each level with seeds 1 to N, so the same options give the same job list. The bot's name
// becomes a subfolder, which keeps the runs of two bots apart. Play returns results in job order,
// so failures are listed by rising seed.
std::vector<LevelStats> Check(const Options& o, const std::vector<int>& levels, const std::string& bot,
                              const std::filesystem::path& work) {
    std::vector<RunJob> jobs;
    for (int level : levels) {
        for (int seed = 1; seed <= o.seeds; ++seed) jobs.push_back({level, seed});
    }
    const auto results = LevelRuns(o.orbita, bot, work / bot).Play(jobs, o.jobs);
    std::vector<LevelStats> stats;
    for (int level : levels) stats.push_back(LevelStats::Of(level, results));
    return stats;
}

// Writes to standard error, which keeps the table or JSON line on standard output whole. Returns
// whether there was any failure, for the exit code.
bool ReportFailures(const std::vector<LevelStats>& stats, const std::string& bot) {
    bool any = false;
    for (const LevelStats& s : stats) {
        for (const std::string& f : s.failures) {
            std::cerr << "level " << s.level << " (" << bot << "), " << f << '\n';
            any = true;
        }
    }
    return any;
}

// The percentages in this text are written out by hand, as are those in GoalMiss's messages. They
// must change together with the win rate bounds in LevelStats.cpp.
std::string DocsPage(const Options& o, const std::vector<LevelStats>& random, const std::vector<LevelStats>& greedy) {
    std::string page =
        "# Levels\n\n"
        "Rebuilt by `scripts/levelcheck --docs docs/levels.md`: every level played by the runner's bot over seeds 1 "
        "to " +
        std::to_string(o.seeds) +
        ". The goals: with the random bot each level is won in at least 30 % of the seeds and, past the fifth, in no "
        "more than 95 %; the greedy bot wins three stars on each level at least once. So a level is tuned for a player "
        "better than chance and worse than greedy. \"Spread\" is the standard deviation of the score; the last "
        "figure is the mean swaps used on a moves level, the mean seconds left on a timed one.\n\n"
        "## Random bot\n\n" +
        orbita::tools::StatsTable(random, "random") + "\n## Greedy bot\n\n" +
        orbita::tools::StatsTable(greedy, "greedy");
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = Parse(argc, argv, error);
    if (!options) {
        std::cerr << "levelcheck: " << error << '\n';
        return 2;
    }
    Options& o = *options;
    // Reached only when all the options parsed, so a bad option beside --help still exits with 2.
    if (o.help) {
        std::cout << USAGE;
        return 0;
    }
    // hardware_concurrency may return 0 when the count is unknown; the floor of 2 covers that too.
    if (o.jobs == 0) o.jobs = static_cast<int>(std::max(2U, std::thread::hardware_concurrency()));
    std::vector<int> levels = BuildLevels(error);
    if (!error.empty()) {
        std::cerr << "levelcheck: " << error << '\n';
        return 2;
    }
    // The range is cut to what the build has: 3-99 on a build of ten levels plays 3 to 10. Only a
    // range with no level in it at all is an error.
    if (o.lastLevel > 0) {
        std::erase_if(levels, [&](int n) { return n < o.firstLevel || n > o.lastLevel; });
        if (levels.empty()) {
            std::cerr << "levelcheck: the build has no level in " << o.firstLevel << "-" << o.lastLevel << '\n';
            return 2;
        }
    }
    // mkdtemp replaces the X's in place, so this must be a writable array, and the path is read
    // from it only afterwards.
    char pattern[] = "/tmp/levelcheck-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::cerr << "levelcheck: cannot make a work folder in /tmp\n";
        return 2;
    }
    const std::filesystem::path work = pattern;
    bool failed = false;
    // With --docs both bots are played, and the --bot and --json options are not consulted.
    if (!o.docs.empty()) {
        const auto random = Check(o, levels, "random", work);
        const auto greedy = Check(o, levels, "greedy", work);
        // A single `|` evaluates both sides; with `||` a failure of the random bot would hide the
        // greedy bot's list.
        failed = ReportFailures(random, "random") | ReportFailures(greedy, "greedy");
        std::ofstream(o.docs) << DocsPage(o, random, greedy);
        std::cout << DocsPage(o, random, greedy);
    } else {
        const auto stats = Check(o, levels, o.bot, work);
        failed = ReportFailures(stats, o.bot);
        if (o.json) {
            // The array is created even if no level follows, so the output has the same shape for
            // an empty build.
            nlohmann::ordered_json line{{"levels", nlohmann::ordered_json::array()}};
            for (const LevelStats& s : stats) line["levels"].push_back(s.Json());
            std::cout << line.dump() << '\n';
        } else {
            std::cout << orbita::tools::StatsTable(stats, o.bot);
        }
    }
    // Collect has already deleted the folders of the runs it read; this takes the bot folders and
    // whatever is left. An error here must not change the exit code.
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    // Only failed runs count. A level that misses its goal shows that in the table and still exits
    // with 0.
    return failed ? 1 : 0;
}
