#pragma once
// Where the replay of a level's play goes to be checked by the game's services: their server plays
// it again and ranks only the score it reaches itself. The app plugs one in as an engine service
// when a server is configured; with none, nothing is sent.
//
//   if (auto* submitter = engine.GetService<ReplaySubmitter>()) submitter->SubmitReplay(bytes);

#include <string>

namespace engine {

class ReplaySubmitter {
public:
    virtual ~ReplaySubmitter() = default;
    // The replay file as written, of a play's final end on a board the server dealt, won or
    // lost. Never blocks: the submitter keeps it (across runs too) until its server has answered.
    virtual void SubmitReplay(std::string replay) = 0;
};

}  // namespace engine
