/*
 * Reads the server's settings by one table, in which a row holds an option's name, kind, limits
 * and help and the functions that store it and print its default. Parse starts from the defaults,
 * applies the environment's variables and then the flags. For both, a row is found by name, Read
 * turns the text into a Value of the row's kind, and the row's apply puts it into the options.
 * Help prints the same rows, so a new row is at once a flag, a variable and a help entry.
 */
#include "server/ServerOptions.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <thread>

namespace server {

namespace {

constexpr const char* PREFIX = "ORBITA_SERVICES_";

// Decides how Read takes the text, which field of Value it fills and what RangeOf says is allowed.
enum class Kind { Number, Text, Switch, Addresses };

// Read fills just the field that belongs to the option's kind, and apply must read that same one
// or it gets the default here. Parse makes a fresh Value for each setting, since addresses are
// appended.
struct Value {
    long long number = 0;
    std::string text;
    bool on = false;
    std::vector<std::string> addresses;
};

// One row of the table. low and high are both inclusive and count for Number alone; the other
// kinds carry 0 and 0. An empty placeholder, as the switch has, adds nothing to the flag in the
// help.
struct Option {
    const char* name;  // the flag without its dashes; the variable is PREFIX + its upper case
    Kind kind;
    const char* placeholder;
    long long low, high;
    const char* help;
    std::function<void(ServerOptions&, const Value&)> apply;
    // Its default as the help prints it.
    std::function<std::string(const ServerOptions&)> shown;
};

// hardware_concurrency may answer 0 when it cannot tell; that counts as one core.
int Cores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

template <typename T>
std::function<std::string(const ServerOptions&)> Shows(T ServerOptions::*field) {
    return [field](const ServerOptions& o) { return std::to_string(o.*field); };
}

// Limits given a minute or an hour become a burst of that many and the rate that earns them back.
void Budget(double& burst, double& perSecond, long long count, double seconds) {
    burst = static_cast<double>(count);
    // 120 over 60 seconds gives a burst of 120 and 2 a second; 36 over 3600 seconds gives 36 and
    // 0.01 a second. The division is in doubles, as whole numbers would turn such a small rate
    // into 0.
    perSecond = static_cast<double>(count) / seconds;
}

// Built on the first call and kept from then on, so the pointers ByFlag and ByVariable return into
// it stay valid. The order of the rows is their order in the help.
const std::vector<Option>& Table() {
    using O = ServerOptions;
    static const std::vector<Option> table = {
        {"port", Kind::Number, "N", 0, 65535, "the port to listen on; 0 takes a free one, which the start line names",
         [](O& o, const Value& v) { o.listener.port = static_cast<int>(v.number); },
         [](const O& o) { return std::to_string(o.listener.port); }},
        {"listen", Kind::Addresses, "ADDRESSES", 0, 0,
         "addresses to listen on, comma-separated (127.0.0.1,::1 takes both loopbacks)",
         [](O& o, const Value& v) { o.listener.hosts = v.addresses; },
         [](const O& o) { return Joined(o.listener.hosts); }},
        {"database", Kind::Text, "URL", 0, 0,
         "sqlite:///FILE or postgresql://USER@HOST:PORT/DATABASE; by default services.db in the data folder",
         [](O& o, const Value& v) { o.database = v.text; }, [](const O&) { return std::string("(data folder)"); }},
        {"assets", Kind::Text, "DIR", 0, 0, "the game's assets the replays are played with",
         [](O& o, const Value& v) { o.assetsDir = v.text; }, [](const O&) { return std::string("(the build's)"); }},
        {"allow-origin", Kind::Text, "ORIGIN", 0, 0, "the page's origin, the only one CORS answers",
         [](O& o, const Value& v) { o.http.allowOrigin = v.text; }, [](const O&) { return std::string("(none)"); }},
        {"behind-proxy", Kind::Switch, "", 0, 0,
         "take the client's address from X-Real-IP, when a trusted proxy sends it",
         [](O& o, const Value& v) { o.http.behindProxy = v.on; },
         [](const O& o) { return std::string(o.http.behindProxy ? "on" : "off"); }},
        {"trusted-proxies", Kind::Addresses, "ADDRESSES", 0, 0,
         "the proxies' addresses, comma-separated: X-Real-IP from anyone else is ignored",
         [](O& o, const Value& v) { o.http.trustedProxies = v.addresses; },
         [](const O& o) { return Joined(o.http.trustedProxies); }},
        {"threads", Kind::Number, "N", 1, 256, "worker threads that answer requests",
         [](O& o, const Value& v) { o.listener.workers = static_cast<int>(v.number); },
         [](const O& o) { return std::to_string(o.listener.workers); }},
        {"max-connections", Kind::Number, "N", 1, 1'000'000, "connections open at once",
         [](O& o, const Value& v) { o.listener.maxConnections = static_cast<int>(v.number); },
         [](const O& o) { return std::to_string(o.listener.maxConnections); }},
        {"max-connections-per-address", Kind::Number, "N", 1, 1'000'000, "connections open at once from one address",
         [](O& o, const Value& v) { o.listener.maxConnectionsPerAddress = static_cast<int>(v.number); },
         [](const O& o) { return std::to_string(o.listener.maxConnectionsPerAddress); }},
        {"request-seconds", Kind::Number, "S", 1, 600, "time a request may take to arrive, first byte to last",
         [](O& o, const Value& v) { o.listener.requestSeconds = static_cast<double>(v.number); },
         [](const O& o) { return std::to_string(static_cast<int>(o.listener.requestSeconds)); }},
        {"idle-seconds", Kind::Number, "S", 1, 3600, "time a kept-alive connection may wait for its next request",
         [](O& o, const Value& v) { o.listener.idleSeconds = static_cast<double>(v.number); },
         [](const O& o) { return std::to_string(static_cast<int>(o.listener.idleSeconds)); }},
        {"drain-seconds", Kind::Number, "S", 0, 3600, "on SIGTERM, time the requests in flight get to finish",
         [](O& o, const Value& v) { o.listener.drainSeconds = static_cast<double>(v.number); },
         [](const O& o) { return std::to_string(static_cast<int>(o.listener.drainSeconds)); }},
        {"address-limit", Kind::Number, "N", 1, 1'000'000,
         "requests a minute per address (as a burst, then earned back)",
         [](O& o, const Value& v) { Budget(o.http.addressBurst, o.http.addressPerSecond, v.number, 60); },
         [](const O& o) { return std::to_string(static_cast<long long>(o.http.addressBurst)); }},
        {"token-limit", Kind::Number, "N", 1, 1'000'000, "requests a minute per player's token",
         [](O& o, const Value& v) { Budget(o.http.tokenBurst, o.http.tokenPerSecond, v.number, 60); },
         [](const O& o) { return std::to_string(static_cast<long long>(o.http.tokenBurst)); }},
        {"registration-limit", Kind::Number, "N", 1, 1'000'000, "registrations an hour per address",
         [](O& o, const Value& v) { Budget(o.http.registrationBurst, o.http.registrationPerSecond, v.number, 3600); },
         [](const O& o) { return std::to_string(static_cast<long long>(o.http.registrationBurst)); }},
        {"address-play-limit", Kind::Number, "MINUTES", 1, 10'000'000,
         "minutes of play (3600 frames) verified an hour per address",
         [](O& o, const Value& v) { Budget(o.http.addressPlayBurst, o.http.addressPlayPerSecond, v.number, 3600); },
         [](const O& o) { return std::to_string(static_cast<long long>(o.http.addressPlayBurst)); }},
        {"token-play-limit", Kind::Number, "MINUTES", 1, 10'000'000,
         "minutes of play (3600 frames) verified an hour per player's token",
         [](O& o, const Value& v) { Budget(o.http.tokenPlayBurst, o.http.tokenPlayPerSecond, v.number, 3600); },
         [](const O& o) { return std::to_string(static_cast<long long>(o.http.tokenPlayBurst)); }},
        {"verifications", Kind::Number, "N", 1, 1024,
         "replays played at once, at most --threads less one (by default the cores); more are answered 503",
         [](O& o, const Value& v) { o.verifications = static_cast<int>(v.number); }, Shows(&O::verifications)},
        {"database-connections", Kind::Number, "N", 1, 1000, "connections to PostgreSQL",
         [](O& o, const Value& v) { o.store.connections = static_cast<int>(v.number); },
         [](const O& o) { return std::to_string(o.store.connections); }},
        {"statement-timeout", Kind::Number, "MS", 10, 600'000, "time a database statement may run, in milliseconds",
         [](O& o, const Value& v) { o.store.statementTimeoutMs = static_cast<int>(v.number); },
         [](const O& o) { return std::to_string(o.store.statementTimeoutMs); }},
        {"access-log", Kind::Text, "FILE", 0, 0, "where the access log's JSON lines are appended",
         [](O& o, const Value& v) { o.accessLog = v.text; }, [](const O&) { return std::string("(stderr)"); }},
    };
    return table;
}

// max-connections becomes ORBITA_SERVICES_MAX_CONNECTIONS. Both the lookup and the help build the
// name here, so the two agree.
std::string VariableOf(const Option& option) {
    std::string name = PREFIX;
    for (const char* c = option.name; *c; ++c) name += *c == '-' ? '_' : static_cast<char>(std::toupper(*c));
    return name;
}

std::string RangeOf(const Option& option) {
    switch (option.kind) {
        case Kind::Number:
            return std::to_string(option.low) + " to " + std::to_string(option.high);
        case Kind::Switch:
            return "on or off";
        case Kind::Addresses:
            return "IPv4 or IPv6 addresses";
        case Kind::Text:
            break;
    }
    return "any text";
}

// inet_pton answers 1 only for a well-formed address, so host names, ports and brackets are
// refused. The 16 bytes fit an IPv6 address, the longer of the two; what is written there is not
// used.
bool IsAddress(const std::string& text) {
    unsigned char bytes[16];
    return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

// The value `text` gives `option`, or false; `given` is how it was given ("--port 80x",
// "ORBITA_SERVICES_PORT=80x"), for the error.
bool Read(const Option& option, const std::string& given, const std::string& text, Value& value, std::string& error) {
    // Sets the error and returns false, so that a case can end with it: for --port 80x the error
    // is "--port 80x: not a whole number (--port takes 0 to 65535)".
    const auto refuse = [&](const std::string& why) {
        error = given + ": " + why + " (--" + option.name + " takes " + RangeOf(option) + ")";
        return false;
    };
    switch (option.kind) {
        case Kind::Number: {
            const char* end = text.data() + text.size();
            // from_chars stops at the first character it cannot use, so ptr must have reached the
            // end: 80x stops at the x. It skips no spaces and takes no plus sign, and a number too
            // large for long long is refused here too, before the range check.
            const auto [ptr, failed] = std::from_chars(text.data(), end, value.number);
            if (failed != std::errc() || ptr != end || text.empty()) return refuse("not a whole number");
            if (value.number < option.low || value.number > option.high) return refuse("out of range");
            return true;
        }
        case Kind::Switch:
            // Assigns and returns true in one go. The words are matched exactly, so ON is refused.
            if (text == "1" || text == "on" || text == "true" || text == "yes") return value.on = true;
            value.on = false;
            if (text == "0" || text == "off" || text == "false" || text == "no") return true;
            return refuse("not on or off");
        case Kind::Addresses: {
            std::size_t from = 0;
            while (from <= text.size()) {
                const std::size_t comma = std::min(text.find(',', from), text.size());
                const std::string item = text.substr(from, comma - from);
                if (!IsAddress(item)) return refuse("\"" + item + "\" is no address");
                value.addresses.push_back(item);
                from = comma + 1;
            }
            return true;
        }
        case Kind::Text:
            if (text.empty()) return refuse("empty");
            // An origin goes into a response header: a line break there would start another.
            if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
                return refuse("holds a line break or NUL");
            }
            value.text = text;
            return true;
    }
    return false;
}

const Option* ByFlag(const std::string& arg) {
    // The name must match whole and the value is the next argument, so --port=80 finds no row, and
    // neither does port without its dashes.
    if (arg.rfind("--", 0) != 0) return nullptr;
    for (const Option& option : Table()) {
        if (arg.substr(2) == option.name) return &option;
    }
    return nullptr;
}

const Option* ByVariable(const std::string& name) {
    for (const Option& option : Table()) {
        if (VariableOf(option) == name) return &option;
    }
    return nullptr;
}

}  // namespace

ServerOptions::ServerOptions() : verifications(Cores()) {}

// Worked out when asked, as the two options may be set in either order. 16 verifications with 8
// workers give 7, which leaves a worker for other requests; a single worker still gives 1, since
// the upper bound does not go below it.
int ServerOptions::VerificationSlots() const { return std::clamp(verifications, 1, std::max(1, listener.workers - 1)); }

// Takes a null-terminated list and keeps the variables that begin with PREFIX. A null list gives
// an empty result.
ServerOptions::Environment ServerOptions::FromEnvironment(char** envp) {
    Environment found;
    for (char** entry = envp; entry && *entry; ++entry) {
        const std::string text = *entry;
        // Split at the first equals sign, so that a value may hold more of them, as a database URL
        // can.
        const std::size_t equals = text.find('=');
        if (text.rfind(PREFIX, 0) == 0 && equals != std::string::npos) {
            found[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    return found;
}

ServerOptions::Outcome ServerOptions::Parse(const std::vector<std::string>& args, const Environment& environment,
                                            ServerOptions& out, std::string& error) {
    // Filled aside and moved to out at the end, so that Help and Refused leave the caller's
    // options as they were.
    ServerOptions options;
    // The variables go first so that flags overwrite them; one with a bad value is refused even
    // when a flag would replace it.
    for (const auto& [name, text] : environment) {
        const Option* option = ByVariable(name);
        // Scripts name their own ORBITA_SERVICES_ variables (the binary's path): said, not refused.
        if (!option) {
            options.unknownVariables.push_back(name);
            continue;
        }
        Value value;
        if (!Read(*option, name + "=" + text, text, value, error)) return Outcome::Refused;
        option->apply(options, value);
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") return Outcome::Help;
        const Option* option = ByFlag(arg);
        if (!option) {
            error = "unknown option " + arg + " (--help lists them)";
            return Outcome::Refused;
        }
        Value value;
        // A switch given as a flag takes no value and just turns on: in --behind-proxy off, the
        // off would be read as the next option and refused. Other kinds take the next argument
        // whatever it looks like, and i steps over it so that it is not read as a flag.
        if (option->kind == Kind::Switch) {
            value.on = true;
        } else if (i + 1 >= args.size()) {
            error = "missing value: " + arg + " takes " + option->placeholder;
            return Outcome::Refused;
        } else if (++i; !Read(*option, arg + " " + args[i], args[i], value, error)) {
            return Outcome::Refused;
        }
        option->apply(options, value);
    }
    out = std::move(options);
    return Outcome::Run;
}

std::string ServerOptions::Help() {
    // The defaults are made on the machine at hand, so the help shows its own core count for
    // verifications.
    const ServerOptions defaults;
    std::string out =
        "usage: orbita-services [OPTION VALUE]...\n"
        "Every option can be set by its environment variable too; a flag beats its variable.\n\n";
    for (const Option& option : Table()) {
        std::string flag = std::string("--") + option.name;
        if (*option.placeholder) flag += std::string(" ") + option.placeholder;
        // Pads the flag to 40 columns: --port N has 8 characters and gets 32 spaces. A flag of 40
        // or more still gets one.
        out += "  " + flag + std::string(flag.size() < 40 ? 40 - flag.size() : 1, ' ') + VariableOf(option) + "\n";
        out += "      " + std::string(option.help) + "\n";
        out += "      default " + option.shown(defaults) + "; " + RangeOf(option) + "\n";
    }
    return out;
}

}  // namespace server
