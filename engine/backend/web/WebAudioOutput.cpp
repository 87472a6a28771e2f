#include "engine/backend/web/WebAudioOutput.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>

#include "engine/audio/ClipBank.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

WebAudioOutput* g_output = nullptr;  // the page's one output, for the script's calls

// The context can only start inside a gesture's handler, so the page listens for the first
// touch, click or key and opens it there.
// clang-format off
EM_JS(void, orbita_audio_listen, (), {
    const start = () => {
        ["pointerdown", "touchend", "keydown"].forEach((t) => window.removeEventListener(t, start, true));
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        const context = new Context();
        const node = context.createScriptProcessor(2048, 0, 2);
        Module._orbita_audio_start(context.sampleRate);
        node.onaudioprocess = (e) => {
            const left = e.outputBuffer.getChannelData(0);
            const right = e.outputBuffer.getChannelData(1);
            const frames = left.length;
            const at = Module._orbita_audio_fill(frames) >> 2;
            for (let i = 0; i < frames; ++i) {
                left[i] = HEAPF32[at + 2 * i];
                right[i] = HEAPF32[at + 2 * i + 1];
            }
        };
        node.connect(context.destination);
        if (context.state === "suspended" && !document.hidden) context.resume();
        Module.orbitaAudio = context;
    };
    ["pointerdown", "touchend", "keydown"].forEach((t) => window.addEventListener(t, start, true));
    // A page out of sight is silent: its music must not play on in a pocket.
    const follow = () => {
        const context = Module.orbitaAudio;
        if (!context) return;
        if (document.hidden) context.suspend();
        else context.resume();
    };
    document.addEventListener("visibilitychange", follow);
    window.addEventListener("pagehide", () => Module.orbitaAudio && Module.orbitaAudio.suspend());
    window.addEventListener("pageshow", follow);
});
// clang-format on

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void orbita_audio_start(int rate) {
    if (g_output) g_output->Start(rate);
}
EMSCRIPTEN_KEEPALIVE const float* orbita_audio_fill(int frames) {
    static float silence[2 * 16384] = {};
    return g_output && frames <= 16384 ? g_output->Fill(frames) : silence;
}
}

WebAudioOutput::WebAudioOutput(const AssetLibrary& assets, Log& log)
    : m_log(log), m_bank(std::make_unique<ClipBank>(assets)) {
    g_output = this;
    orbita_audio_listen();
}

WebAudioOutput::~WebAudioOutput() {
    if (g_output == this) g_output = nullptr;
}

void WebAudioOutput::Start(int rate) {
    if (m_started) return;
    m_started = true;
    m_rate = rate > 0 ? rate : 48000;
    // A page has no threads to spare: the clips are made here, in the gesture's handler.
    const auto begin = std::chrono::steady_clock::now();
    m_bank->Load();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    for (const std::string& e : m_bank->TakeErrors()) m_log.Warning("Audio: " + e);
    m_log.Line("Audio: Web Audio, " + std::to_string(m_rate) + " Hz, 2 channels; clips ready in " + std::to_string(ms) +
               " ms");
}

void WebAudioOutput::Submit(std::span<const Voice> voices) {
    m_submitted.assign(voices.begin(), voices.end());
    m_hasSubmitted = true;
}

void WebAudioOutput::Merge() { MergeVoices(m_voices, m_submitted, m_finished); }

const float* WebAudioOutput::Fill(int frames) {
    m_block.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    if (m_hasSubmitted) {
        Merge();
        m_hasSubmitted = false;
    }
    if (!m_started) return m_block.data();
    for (MixVoice& v : m_voices) {
        if (v.pcm || !(v.pcm = m_bank->Get(v.clip))) continue;
        v.position *= v.pcm->rate;
        if (v.position > 0) v.gain = 0;  // joining a clip under way: glide in rather than click
    }
    MixVoices(m_block, {.rate = m_rate, .channels = 2}, m_voices);
    SoftLimit(m_block);
    for (const MixVoice& v : m_voices) {
        if (v.ended && !v.stopping) m_finished.push_back(v.id);
    }
    std::erase_if(m_voices, [](const MixVoice& v) { return v.ended || (v.stopping && !v.pcm); });
    return m_block.data();
}

}  // namespace engine
