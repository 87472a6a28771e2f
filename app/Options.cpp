/*
 * Turns the command line into an Options value in two passes. The first walks the arguments in
 * order, checking each value on its own; the second refuses combinations that contradict each
 * other, which can be judged only once all the arguments are read. The first problem found ends
 * the parse with no options and a message in `error`. An option given twice keeps its last value.
 */
#include "app/Options.h"

#include <charconv>

#include "app/StepFields.h"
#include "game/services/ServicesServerClient.h"

namespace orbita::app {

namespace {

// Accepts the text only if all of it is the number: "12x" parses as 12 but leaves the x, so it is
// refused, as are an empty text and a leading space or plus sign. After a refusal `out` may
// already hold the 12, so callers must not use it.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// The limits of --frames and --seconds are written out here, while ParseOptions takes them from
// MAX_RUN_FRAMES and MAX_RUN_SECONDS; change them together. The frame limit is a day at 60 frames
// a second: 86400 * 60 = 5184000.
std::string UsageText() {
    return "Usage: orbita [options]\n"
           "  --headless            run without a window (scripts, checks, bots)\n"
           "  --scene NAME          start in the scene NAME\n"
           "  --build-index N       start in the scene at build index N (default 0)\n"
           "  --seed S              seed of the random source (default 1)\n"
           "  --data-dir DIR        keep settings.db in DIR instead of the user's data folder\n"
           "  --script FILE         run the JSON-lines script FILE (headless)\n"
           "  --autoplay            play the level with a bot to its end and print a report (headless)\n"
           "  --bot random|greedy   how the bot picks its swap: any that matches, or the one that clears most\n"
           "  --record FILE         with --autoplay: write the bot's play to FILE as a replay\n"
           "  --replay FILE         play the replay FILE back (headless: at full speed, and report)\n"
           "  --frames N            run N frames, then stop (at most 5184000, a day)\n"
           "  --seconds T           run T seconds of game time, then stop (at most 86400, a day)\n"
           "  --screen WxH          lay the screens out for a viewport of W by H (540x1170; default 540x960)\n"
           "  --screenshot FILE     save the last frame as a PNG (desktop)\n"
           "  --services URL        send won levels' replays to the game-services server at URL (http or https)\n"
           "  --dev                 developer mode: show the developer's tools on the screens\n"
           "  --help                show this text\n"
           "  --version             show the version\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value, whatever it looks like: "--scene
        // --headless" asks for a scene named "--headless".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // Moves the loop's own index onto the value, so that the loop's ++i then steps past
            // it: an option at 0 has its value at 1, and parsing goes on at 2.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Only a flag: parsing goes on, so a bad argument after --help is still an error.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--dev") {
            o.developer = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--bot") {
            if (!value(v)) return std::nullopt;
            if (v != "random" && v != "greedy") {
                error = "--bot needs random or greedy";
                return std::nullopt;
            }
            o.bot = v;
            // Kept apart from the choice itself, so that the check after the loop can tell a --bot
            // that was typed from one that was not.
            o.botGiven = true;
        } else if (a == "--scene") {
            if (!value(v)) return std::nullopt;
            o.scene = v;
        } else if (a == "--build-index") {
            int n = 0;
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, n) || n < 0) {
                error = "--build-index needs a whole number from 0";
                return std::nullopt;
            }
            o.buildIndex = n;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            // Parsed straight into the options, since a failure throws them away whole.
            if (!ParseNumber(v, o.seed)) {
                error = "--seed needs a whole number";
                return std::nullopt;
            }
            // The value cannot show whether a seed was given, as "--seed 1" equals the default;
            // the --replay check needs to know.
            o.seedGiven = true;
        } else if (a == "--data-dir") {
            if (!value(v)) return std::nullopt;
            o.dataDir = v;
        } else if (a == "--script") {
            if (!value(v)) return std::nullopt;
            o.script = v;
        } else if (a == "--services") {
            if (!value(v)) return std::nullopt;
            // The same test GameHost makes before it creates the client, but here a bad address
            // stops the parse, where GameHost only warns and goes on without a server.
            if (!orbita::ServicesServerClient::IsServerAddress(v)) {
                error = "--services needs an http or https address with no path, such as http://127.0.0.1:8787";
                return std::nullopt;
            }
            o.services = v;
        } else if (a == "--replay") {
            if (!value(v)) return std::nullopt;
            o.replay = v;
        } else if (a == "--record") {
            if (!value(v)) return std::nullopt;
            o.record = v;
        } else if (a == "--screen") {
            if (!value(v)) return std::nullopt;
            // Splits at the first x: "540x1170" has it at 3 and gives "540" and "1170". A second x
            // stays in the height and makes it fail to parse, and so does a missing side.
            const auto x = v.find('x');
            int w = 0;
            int h = 0;
            // The npos test must come first: npos + 1 wraps to 0, and the whole text would be read
            // as the height.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
                w < 1 || h < 1 || w > 100000 || h > 100000) {
                error = "--screen needs a size WxH, such as 540x1170";
                return std::nullopt;
            }
            o.screen = std::pair{w, h};
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            o.screenshot = v;
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, n) || n < 0 || n > MAX_RUN_FRAMES) {
                error = "--frames needs a whole number from 0 to " + std::to_string(MAX_RUN_FRAMES);
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return std::nullopt;
            // from_chars also reads "inf" and "nan"; this test refuses both.
            if (!ParseNumber(v, s) || !(s >= 0 && s <= MAX_RUN_SECONDS)) {
                // The cast prints the limit as 86400; to_string of a double would add six
                // decimals.
                error = "--seconds needs a number from 0 to " + std::to_string(static_cast<long>(MAX_RUN_SECONDS));
                return std::nullopt;
            }
            o.seconds = s;
        } else {
            // A value joined with an equals sign, as in "--seed=5", ends up here too, since values
            // are separate arguments.
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    if (o.scene && o.buildIndex) {
        error = "give --scene or --build-index, not both";
        return std::nullopt;
    }
    // The bot plays the level to its end window by itself: a script or a frame count would
    // compete with it for the frames.
    if (o.autoplay && !o.headless) {
        error = "--autoplay runs only with --headless";
        return std::nullopt;
    }
    // Refused, not ignored, so that nobody takes a run without the bot for one with it.
    if (o.botGiven && !o.autoplay) {
        error = "--bot chooses the moves of --autoplay: give --autoplay too";
        return std::nullopt;
    }
    if (o.autoplay && (o.script || o.frames || o.seconds)) {
        error = "--autoplay plays to the level's end: give no --script, --frames or --seconds";
        return std::nullopt;
    }
    // With the --replay check below, this also rules out --record beside --replay: recording needs
    // --autoplay, which a replay refuses.
    if (o.record && !o.autoplay) {
        error = "--record writes the bot's play: give --autoplay too";
        return std::nullopt;
    }
    // A replay brings its own level, seed, clock and store, and plays to its own end.
    // In the window, --frames and --seconds still bound the run (a screenshot of a replay).
    if (o.replay &&
        (o.autoplay || o.script || o.scene || o.buildIndex || o.seedGiven || (o.headless && (o.frames || o.seconds)))) {
        // Frame and second limits bring a replay here only with --headless: "--replay FILE
        // --frames 100" passes in the window.
        error =
            "--replay plays its own level to its end: give no --autoplay, --script, --scene, --build-index, "
            "--seed, --frames or --seconds";
        return std::nullopt;
    }
    return o;
}

}  // namespace orbita::app
