// The page's synth worker: makes a clip's samples from its description on a thread of its own,
// so the page's frames go on while the music is made. Emscripten's worker API carries the
// calls; WebAudioOutput sends the clips one by one and puts what comes back into its bank.
//
// make_clip takes a clip's "sound" description as JSON text (a generator's: the page has no
// clips from files) and answers, little-endian:
//   int32 rate, int32 channels, then the float samples     (made)
//   int32 0, then the error's UTF-8 text                   (not made)

#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/ClipSynth.h"

namespace {

void Respond(std::vector<char>& answer) { emscripten_worker_respond(answer.data(), static_cast<int>(answer.size())); }

template <class T>
void Append(std::vector<char>& out, const T* data, std::size_t count) {
    const auto* bytes = reinterpret_cast<const char*>(data);
    out.insert(out.end(), bytes, bytes + count * sizeof(T));
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void make_clip(char* data, int size) {
    std::vector<char> answer;
    const nlohmann::json desc = nlohmann::json::parse(data, data + size, nullptr, false);
    std::string error;
    const std::optional<engine::ClipPcm> pcm = desc.is_discarded() ? std::nullopt : engine::Synthesize(desc, error);
    if (!pcm) {
        if (error.empty()) error = "the description is not JSON";
        const std::int32_t zero = 0;
        Append(answer, &zero, 1);
        Append(answer, error.data(), error.size());
        return Respond(answer);
    }
    const std::int32_t head[2] = {pcm->rate, pcm->channels};
    Append(answer, head, 2);
    Append(answer, pcm->samples.data(), pcm->samples.size());
    Respond(answer);
}

int main() { return 0; }
