#pragma once
// The samples of every clip in the asset library: generated from their description, or read
// from a WAV file under assets/. Generating takes a moment (the music above all), so a bank can
// fill on a worker thread while the game starts. A clip reads as null until it is ready; the
// audio thread may ask at any time.
//
//   ClipBank bank(engine.Assets());
//   bank.StartLoading();                          // or Load() on this thread
//   if (const ClipPcm* pcm = bank.Get(clip)) ...  // null until made

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/ClipPcm.h"
#include "engine/data/AssetLibrary.h"

namespace engine {

// A clip's length in seconds without making its samples, or nullopt with `error` when its
// description is bad. A clip with neither "synth" nor "file" keeps the length it was given.
std::optional<double> MeasureClip(const ClipDesc& desc, const std::filesystem::path& assetsRoot, std::string& error);
// With `stop`, a long clip gives up part way once it is set (Synthesize).
std::optional<ClipPcm> MakeClip(const ClipDesc& desc, const std::filesystem::path& assetsRoot, std::string& error,
                                const std::atomic<bool>* stop = nullptr);

class ClipBank {
public:
    // Takes a copy of the clip descriptions; clips added to the library later are not made.
    explicit ClipBank(const AssetLibrary& assets);
    // Stops the worker and waits for it: between two clips, or within a few thousand samples of
    // the clip in hand, which is dropped.
    ~ClipBank();
    ClipBank(const ClipBank&) = delete;
    ClipBank& operator=(const ClipBank&) = delete;

    // Makes every clip on this thread, or on a worker thread; or the next clip alone, for a host
    // with no thread to spare, false once the bank is done.
    void Load();
    void StartLoading();
    bool LoadNext();

    // For clips made elsewhere (the page's synth worker): the clips in the order they are
    // wanted, shortest first, and where each one's samples go; the bank is done once every clip
    // has been put. Not beside Load, StartLoading or LoadNext.
    const std::vector<std::size_t>& LoadOrder();
    const ClipDesc& Desc(std::size_t index) const { return m_descs[index]; }
    void Put(std::size_t index, std::optional<ClipPcm> pcm, const std::string& error);
    const ClipPcm* Get(ClipRef clip) const;
    bool IsDone() const { return m_done.load(std::memory_order_acquire); }
    // One line per clip that could not be made, since the last call.
    std::vector<std::string> TakeErrors();
    // Wall-clock seconds the whole bank took, once done.
    double LoadSeconds() const { return m_seconds; }

private:
    struct Slot {
        std::unique_ptr<ClipPcm> pcm;
        std::atomic<bool> ready{false};
    };
    void Run();
    void Order();
    bool MakeNext();  // false when none is left
    void Keep(std::size_t index, std::optional<ClipPcm> pcm, const std::string& error);
    void Finish();

    std::vector<ClipDesc> m_descs;
    std::filesystem::path m_root;
    std::unique_ptr<Slot[]> m_slots;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    double m_seconds = 0;
    // The load order, shortest clip first, and how far it has come; one thread at a time.
    bool m_ordered = false;
    std::vector<std::size_t> m_order;
    std::size_t m_next = 0;
    std::size_t m_put = 0;
    std::vector<bool> m_wasPut;
    std::chrono::steady_clock::time_point m_began;
    std::mutex m_errorsLock;
    std::vector<std::string> m_errors;
    std::thread m_worker;
};

}  // namespace engine
