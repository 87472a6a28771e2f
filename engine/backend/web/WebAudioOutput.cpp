#include "engine/backend/web/WebAudioOutput.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/audio/ClipBank.h"
#include "engine/audio/ClipPcm.h"
#include "engine/backend/web/WebClipCache.h"
#include "engine/core/Log.h"
#include "engine/data/AssetLibrary.h"

namespace engine {

namespace {

WebAudioOutput* g_output = nullptr;  // the page's one output, for the script's calls

// The context can only start inside a gesture's handler, so the page listens for the first
// touch, click or key and opens it there.
// clang-format off
EM_JS(void, orbita_audio_listen, (), {
    const FRAMES = 1024;     // one block mixed here
    const AHEAD = 4096;      // frames sent ahead of what the worklet has played (85 ms at 48 kHz)
    // The page's thread mixes; the worklet, on the audio thread, only plays the blocks it is
    // sent, and says every few blocks how far it has come.
    const processor = `
      class OrbitaOutput extends AudioWorkletProcessor {
        constructor() {
          super();
          this.blocks = [];
          this.at = 0;
          this.played = 0;
          this.told = 0;
          this.port.onmessage = (e) => this.blocks.push(e.data);
        }
        process(inputs, outputs) {
          const left = outputs[0][0];
          const right = outputs[0][1] || left;
          for (let i = 0; i < left.length; ++i) {
            const block = this.blocks[0];
            if (!block) { left[i] = 0; right[i] = 0; continue; }
            left[i] = block[this.at];
            right[i] = block[this.at + 1];
            this.at += 2;
            if (this.at >= block.length) { this.blocks.shift(); this.at = 0; }
            ++this.played;
          }
          if (this.played - this.told >= 512 || this.blocks.length === 0) {
            this.told = this.played;
            this.port.postMessage(this.played);
          }
          return true;
        }
      }
      registerProcessor("orbita-output", OrbitaOutput);`;
    const mix = (frames) => Module._orbita_audio_fill(frames) >> 2;
    const worklet = (context) => {
        const url = URL.createObjectURL(new Blob([processor], {type: "text/javascript"}));
        return context.audioWorklet.addModule(url).then(() => {
            URL.revokeObjectURL(url);
            const node = new AudioWorkletNode(context, "orbita-output", {numberOfInputs: 0, outputChannelCount: [2]});
            let sent = 0;
            let played = 0;
            // Nothing is sent before the first gesture starts the sound: it would play late.
            const pump = () => {
                while (started && sent - played < AHEAD) {
                    const at = mix(FRAMES);
                    const block = HEAPF32.slice(at, at + 2 * FRAMES);
                    node.port.postMessage(block, [block.buffer]);
                    sent += FRAMES;
                }
            };
            node.port.onmessage = (e) => { played = e.data; pump(); };
            Module.orbitaAudioPump = pump;
            pump();
            return node;
        });
    };
    const scriptProcessor = (context) => {
        const node = context.createScriptProcessor(2048, 0, 2);
        node.onaudioprocess = (e) => {
            const left = e.outputBuffer.getChannelData(0);
            const right = e.outputBuffer.getChannelData(1);
            const frames = left.length;
            const at = mix(frames);
            for (let i = 0; i < frames; ++i) {
                left[i] = HEAPF32[at + 2 * i];
                right[i] = HEAPF32[at + 2 * i + 1];
            }
        };
        return node;
    };
    // The context and its worklet are made while the start screen shows, so that the first
    // gesture only starts them: made inside it, they held the page's first tap up.
    let context = null;
    let started = false;
    const prepare = () => {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (context || !Context) return;
        context = new Context();
        Module.orbitaAudio = context;
        const connect = (node, kind) => {
            node.connect(context.destination);
            Module.orbitaAudioNode = kind;
        };
        const fallBack = () => connect(scriptProcessor(context), "script-processor");
        if (context.audioWorklet && window.AudioWorkletNode) {
            worklet(context).then((node) => connect(node, "worklet"), fallBack);
        } else {
            fallBack();
        }
    };
    const start = () => {
        ["pointerdown", "touchend", "keydown"].forEach((t) => window.removeEventListener(t, start, true));
        prepare();
        if (!context) return;
        started = true;
        Module._orbita_audio_start(context.sampleRate);
        if (!document.hidden) context.resume();
        if (Module.orbitaAudioPump) Module.orbitaAudioPump();
    };
    ["pointerdown", "touchend", "keydown"].forEach((t) => window.addEventListener(t, start, true));
    (window.requestIdleCallback || ((f) => setTimeout(f, 200)))(prepare);
    // A page out of sight is silent: its music must not play on in a pocket.
    const follow = () => {
        if (!context || !started) return;
        if (document.hidden) context.suspend();
        else context.resume();
    };
    document.addEventListener("visibilitychange", follow);
    window.addEventListener("pagehide", () => context && started && context.suspend());
    window.addEventListener("pageshow", follow);
});
// The worklet is kept a few blocks ahead between its own calls for more.
EM_JS(void, orbita_audio_pump, (), {
    if (Module.orbitaAudioPump) Module.orbitaAudioPump();
});
// The synth worker's address, given by the page (index.html); null without one.
EM_JS(char*, orbita_synth_worker_url, (), {
    return Module.orbitaSynthWorker ? allocateUTF8(Module.orbitaSynthWorker) : 0;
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
    : m_log(log), m_assetsRoot(assets.Root()), m_bank(std::make_unique<ClipBank>(assets)) {
    g_output = this;
    orbita_audio_listen();
    SendClipsToWorker();
}

WebAudioOutput::~WebAudioOutput() {
    if (m_worker >= 0) emscripten_destroy_worker(m_worker);
    if (g_output == this) g_output = nullptr;
}

// Every clip the page kept from its last visit comes from its storage; the others go to the
// synth worker, shortest first, and each comes back by itself (OnClipMade) to be kept. A page
// without the worker makes them here, one a frame.
void WebAudioOutput::SendClipsToWorker() {
    char* url = orbita_synth_worker_url();
    if (!url) return;
    const std::string worker = url;
    m_worker = emscripten_create_worker(url);
    std::free(url);
    if (m_worker < 0) {
        m_log.Warning("Audio: the synth worker did not start; the clips are made between frames");
        return;
    }
    m_makingSince = std::chrono::steady_clock::now();
    m_order = m_bank->LoadOrder();
    std::vector<std::string> keys(m_order.size());
    for (std::size_t at = 0; at < m_order.size(); ++at) {
        const ClipDesc& desc = m_bank->Desc(m_order[at]);
        // A clip from a file is read here, where the page's files are.
        if (!desc.sound.contains("synth")) {
            std::string error;
            m_bank->Put(m_order[at], MakeClip(desc, m_assetsRoot, error), error);
            continue;
        }
        keys[at] = worker + " " + desc.sound.dump();
    }
    m_keys = keys;
    m_cache = std::make_unique<WebClipCache>(
        [this](std::size_t at, const char* data, int size) {
            ++m_clipsKept;
            PutClip(m_order[at], data, size);
        },
        [this](std::size_t at) { MakeInWorker(at); });
    m_cache->LookUp(keys);
    if (m_bank->IsDone()) ReportClips();
}

void WebAudioOutput::MakeInWorker(std::size_t at) {
    std::string text = m_bank->Desc(m_order[at]).sound.dump();
    emscripten_call_worker(m_worker, "make_clip", text.data(), static_cast<int>(text.size()), OnClipMade,
                           reinterpret_cast<void*>(at));
}

void WebAudioOutput::OnClipMade(char* data, int size, void* arg) {
    if (!g_output) return;
    const auto at = reinterpret_cast<std::size_t>(arg);
    if (g_output->PutClip(g_output->m_order[at], data, size)) g_output->m_cache->Store(g_output->m_keys[at], data, size);
}

bool WebAudioOutput::PutClip(std::size_t index, const char* data, int size) {
    std::int32_t head[2] = {0, 0};
    const auto bytes = static_cast<std::size_t>(std::max(size, 0));
    std::optional<ClipPcm> pcm;
    std::string error = "the synth worker sent nothing";
    if (bytes >= sizeof(std::int32_t)) std::memcpy(head, data, std::min(bytes, sizeof head));
    if (head[0] > 0 && head[1] > 0 && bytes >= sizeof head) {
        pcm.emplace();
        pcm->rate = head[0];
        pcm->channels = head[1];
        pcm->samples.resize((bytes - sizeof head) / sizeof(float));
        std::memcpy(pcm->samples.data(), data + sizeof head, pcm->samples.size() * sizeof(float));
    } else if (bytes > sizeof(std::int32_t)) {
        error.assign(data + sizeof(std::int32_t), bytes - sizeof(std::int32_t));
    }
    const bool made = pcm.has_value();
    m_bank->Put(index, std::move(pcm), error);
    if (m_bank->IsDone()) ReportClips();
    return made;
}

void WebAudioOutput::ReportClips() {
    for (const std::string& e : m_bank->TakeErrors()) m_log.Warning("Audio: " + e);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_makingSince).count();
    m_log.Line("Audio: the clips ready in " + std::to_string(std::lround(ms)) + " ms, " + std::to_string(m_clipsKept) +
               " of them kept from the last visit, the rest made by the synth worker");
}

void WebAudioOutput::Start(int rate) {
    if (m_started) return;
    m_started = true;
    m_rate = rate > 0 ? rate : 48000;
    m_log.Line("Audio: Web Audio, " + std::to_string(m_rate) + " Hz, 2 channels");
}

// A page has no thread to spare: the clips are made one a frame from the first frame on, so that
// the first tap only opens the audio context.
void WebAudioOutput::MakeNextClip() {
    const auto begin = std::chrono::steady_clock::now();
    const bool more = m_bank->LoadNext();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    m_makingMs += ms;
    m_longestClipMs = std::max(m_longestClipMs, ms);
    ++m_clipFrames;
    if (more) return;
    for (const std::string& e : m_bank->TakeErrors()) m_log.Warning("Audio: " + e);
    m_log.Line("Audio: clips made in " + std::to_string(std::lround(m_makingMs)) + " ms over " +
               std::to_string(m_clipFrames) + " frames, the longest " + std::to_string(std::lround(m_longestClipMs)) +
               " ms");
}

void WebAudioOutput::Submit(std::span<const Voice> voices) {
    m_submitted.assign(voices.begin(), voices.end());
    m_hasSubmitted = true;
    if (m_worker < 0 && !m_bank->IsDone()) MakeNextClip();
    orbita_audio_pump();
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
