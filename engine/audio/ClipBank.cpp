/*
 * Turns clip descriptions into lengths or samples, and fills one slot per clip. There are three
 * ways to fill a bank: the worker's Run, LoadNext on the caller's thread, and Put with samples
 * made outside. Each one sorts the clips first, passes its results through Keep and ends in
 * Finish. Readers on other threads depend on two atomic flags, one per slot and one for the whole
 * bank, while errors go through a mutex.
 */
#include "engine/audio/ClipBank.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <utility>

#include "engine/audio/ClipSynth.h"
#include "engine/audio/WavFile.h"

namespace engine {

namespace {

// A WAV path from data: relative to the assets folder and never above it.
std::optional<std::filesystem::path> WavPath(const nlohmann::json& file, const std::filesystem::path& root,
                                             std::string& error) {
    if (!file.is_string() || file.get<std::string>().empty()) {
        error = "\"file\": expected a path under assets/";
        return std::nullopt;
    }
    const std::filesystem::path relative(file.get<std::string>());
    // Compared part by part, so "a..b.wav" passes, while "sfx/../x.wav" is refused even though it
    // would end up under the root.
    const bool climbs = std::any_of(relative.begin(), relative.end(), [](const auto& part) { return part == ".."; });
    // Joining with an absolute path throws the root away. On Windows a path such as "/x" or "C:x"
    // is not absolute, yet it can still replace part of the root, hence the two extra tests.
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory() || climbs) {
        error = "\"file\": \"" + file.get<std::string>() + "\" is not a path under assets/";
        return std::nullopt;
    }
    return root / relative;
}

}  // namespace

std::optional<double> MeasureClip(const ClipDesc& desc, const std::filesystem::path& assetsRoot, std::string& error) {
    const nlohmann::json& s = desc.sound;
    // With both keys present "file" wins. MakeClip tests in the same order, so length and samples
    // come from the same source.
    if (s.is_object() && s.contains("file")) {
        auto path = WavPath(s["file"], assetsRoot, error);
        if (!path) return std::nullopt;
        auto info = ReadWavInfo(*path, error);
        if (!info) return std::nullopt;
        return info->Seconds();
    }
    if (s.is_object() && s.contains("synth")) return SynthLength(s, error);
    // Such a clip has a length to play through but no samples: MakeClip reports an error for it.
    if (desc.length > 0) return desc.length;
    error = "expected {\"synth\": ...} or {\"file\": \"sounds/NAME.wav\"}";
    return std::nullopt;
}

std::optional<ClipPcm> MakeClip(const ClipDesc& desc, const std::filesystem::path& assetsRoot, std::string& error,
                                const std::atomic<bool>* stop) {
    const nlohmann::json& s = desc.sound;
    if (s.is_object() && s.contains("file")) {
        auto path = WavPath(s["file"], assetsRoot, error);
        if (!path) return std::nullopt;
        return ReadWav(*path, error);
    }
    if (s.is_object() && s.contains("synth")) return Synthesize(s, error, stop);
    error = "expected {\"synth\": ...} or {\"file\": \"sounds/NAME.wav\"}";
    return std::nullopt;
}

// The slots are a fixed array because an atomic cannot be moved, and because Get may read them
// while the worker fills others.
ClipBank::ClipBank(const AssetLibrary& assets)
    : m_descs(assets.Clips()), m_root(assets.Root()), m_slots(std::make_unique<Slot[]>(m_descs.size())) {}

ClipBank::~ClipBank() {
    // Set before the join, which would otherwise wait until all the remaining clips are made.
    m_stop = true;
    if (m_worker.joinable()) m_worker.join();
}

void ClipBank::Load() {
    while (LoadNext()) {
    }
}

void ClipBank::StartLoading() {
    // A thread that has finished but is not joined still counts as joinable, so a second call
    // starts nothing.
    if (m_worker.joinable() || IsDone()) return;
    m_worker = std::thread([this] { Run(); });
}

// Short effects first: they are wanted at once, the music can come a moment later.
void ClipBank::Order() {
    if (m_ordered) return;
    m_ordered = true;
    // The clock starts before the measuring below, so LoadSeconds includes it.
    m_began = std::chrono::steady_clock::now();
    m_order.resize(m_descs.size());
    m_wasPut.assign(m_descs.size(), false);
    std::iota(m_order.begin(), m_order.end(), 0);
    std::vector<double> lengths(m_descs.size(), 0);
    for (std::size_t i = 0; i < m_descs.size(); ++i) {
        std::string ignored;
        // A bad clip counts as 0 s and sorts to the front; its error is reported when its turn to
        // be made comes.
        lengths[i] = MeasureClip(m_descs[i], m_root, ignored).value_or(0);
    }
    // Stable, so clips of equal length keep the library's order: lengths 3, 0.2 and 0.2 give the
    // order 1, 2, 0.
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&](std::size_t a, std::size_t b) { return lengths[a] < lengths[b]; });
}

bool ClipBank::MakeNext() {
    if (m_next >= m_order.size() || m_stop) return false;
    const std::size_t i = m_order[m_next++];
    std::string error;
    auto pcm = MakeClip(m_descs[i], m_root, error, &m_stop);
    // Asked to stop in the middle of a clip: it is dropped, not reported.
    if (!pcm && m_stop) return false;
    Keep(i, std::move(pcm), error);
    // False along with the last clip, so the caller can finish at once and not on one more call.
    return m_next < m_order.size();
}

void ClipBank::Keep(std::size_t index, std::optional<ClipPcm> pcm, const std::string& error) {
    if (!pcm) {
        std::lock_guard lock(m_errorsLock);
        m_errors.push_back("Clip \"" + m_descs[index].name + "\": " + error);
        return;
    }
    m_slots[index].pcm = std::make_unique<ClipPcm>(std::move(*pcm));
    // Raised after the samples are in place. The release pairs with the acquire in Get, so a
    // reader that sees true also sees the whole clip.
    m_slots[index].ready.store(true, std::memory_order_release);
}

const std::vector<std::size_t>& ClipBank::LoadOrder() {
    Order();
    // With no clips there is no Put to finish the bank.
    if (m_order.empty() && !IsDone()) Finish();
    return m_order;
}

void ClipBank::Put(std::size_t index, std::optional<ClipPcm> pcm, const std::string& error) {
    Order();
    // A second result for a clip is ignored: it would free samples a reader may still point to,
    // and would count twice towards the end.
    if (index >= m_descs.size() || m_wasPut[index] || IsDone()) return;
    m_wasPut[index] = true;
    Keep(index, std::move(pcm), error);
    if (++m_put == m_descs.size()) Finish();
}

void ClipBank::Finish() {
    // Written before the flag, so a thread that has seen IsDone can read it without a lock.
    m_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_began).count();
    m_done.store(true, std::memory_order_release);
}

void ClipBank::Run() {
    Order();
    while (MakeNext()) {
    }
    Finish();
}

bool ClipBank::LoadNext() {
    // The load order and its position have no lock, so once a worker was started they are left to
    // it.
    if (m_worker.joinable() || IsDone()) return false;
    Order();
    if (MakeNext()) return true;
    Finish();
    return false;
}

const ClipPcm* ClipBank::Get(ClipRef clip) const {
    if (clip.id < 0 || static_cast<std::size_t>(clip.id) >= m_descs.size()) return nullptr;
    const Slot& slot = m_slots[static_cast<std::size_t>(clip.id)];
    return slot.ready.load(std::memory_order_acquire) ? slot.pcm.get() : nullptr;
}

std::vector<std::string> ClipBank::TakeErrors() {
    std::lock_guard lock(m_errorsLock);
    return std::exchange(m_errors, {});
}

}  // namespace engine
