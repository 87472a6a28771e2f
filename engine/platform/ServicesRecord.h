#pragma once
// Where the local game service keeps its one record, as text: a file in the data folder on the
// desktop (FileServicesRecord), an entry of the page's storage in the browser
// (StorageServicesRecord). LocalGameServices decides what the text means; a record only reads,
// replaces and sets aside the text whole.

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class ServicesRecord {
public:
    struct Contents {
        enum class State {
            Missing,     // a new player
            Text,        // `text` holds it
            Damaged,     // not a record of ours (`reason`): set it aside and start anew
            Unreadable,  // cannot be read (`reason`): leave it alone and write nothing over it
        };
        State state = State::Missing;
        std::string text;
        std::string reason;
    };

    virtual ~ServicesRecord() = default;
    // Where it lives, for the log.
    virtual std::string Where() const = 0;
    // A record larger than `maxBytes` is Damaged.
    virtual Contents Read(std::uintmax_t maxBytes) = 0;
    // Replaces the whole record, so that a failure leaves the old one; false with `error`.
    virtual bool Replace(const std::string& text, std::string& error) = 0;
    // Keeps the damaged record under another name made from `stamp` and removes it here; the new
    // name, or nullopt with `error`.
    virtual std::optional<std::string> SetAside(const std::string& stamp, std::string& error) = 0;
};

}  // namespace engine
