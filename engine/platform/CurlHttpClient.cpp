/*
 * Runs HTTP requests one at a time on a worker thread and hands the answers back on whichever
 * thread calls DeliverPending. Send queues a job, Work takes the oldest and performs it through
 * libcurl, and the answer waits in m_answered with its completion. One mutex guards both queues;
 * the stop flag is also read without it, from inside a running transfer.
 */
#include "engine/platform/CurlHttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>

namespace engine {

namespace {

struct Transfer {
    std::string body;
    bool tooLarge = false;
    const bool* stop = nullptr;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Checked before appending, so a body of exactly MAX_ANSWER_BYTES still passes and the buffer
    // never grows beyond it.
    if (transfer->body.size() + bytes > HttpClient::MAX_ANSWER_BYTES) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<const Transfer*>(user);
    // Non-zero aborts the transfer: the client is going away.
    return std::atomic_ref<const bool>(*transfer->stop).load() ? 1 : 0;
}

void InitialiseOnce() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
    InitialiseOnce();
    // Started last, once libcurl is initialised, since the worker may use it at once.
    m_worker = std::thread([this] { Work(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so that the worker cannot miss the wake between testing its
        // condition and sleeping; atomic because Progress reads it without the lock.
        std::atomic_ref<bool>(m_stop).store(true);
    }
    m_wake.notify_all();
    m_worker.join();
}

void CurlHttpClient::Send(HttpRequest request, Completion done) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({std::move(request), std::move(done)});
    }
    m_wake.notify_one();
}

void CurlHttpClient::DeliverPending() {
    std::vector<std::pair<Completion, HttpResponse>> batch;
    {
        std::lock_guard lock(m_mutex);
        // Swapping lets completions run unlocked, so one may call Send without deadlock. Answers
        // that arrive meanwhile wait for the next call.
        batch.swap(m_answered);
    }
    for (auto& [done, response] : batch) {
        if (done) done(response);
    }
}

void CurlHttpClient::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            // Stopping wins over queued work: jobs still waiting are dropped and their completions
            // never run.
            if (m_stop) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs without the lock, so a slow server never holds up Send or DeliverPending.
        HttpResponse response = Exchange(job.request, m_stop);
        std::lock_guard lock(m_mutex);
        m_answered.emplace_back(std::move(job.done), std::move(response));
    }
}

HttpResponse CurlHttpClient::Exchange(const HttpRequest& request, const bool& stop) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return {.error = "the HTTP library could not start a transfer"};
    CURL* c = curl.get();
    Transfer transfer;
    transfer.stop = &stop;
    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, curl_slist_free_all);

    const long timeoutMs = static_cast<long>(request.timeoutSeconds * 1000);
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back as an ordinary response with its 3xx status.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Signals are the main program's; timeouts work without them.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    // libcurl leaves progress calls off by default; without this, Progress would never run and the
    // destructor would wait out the transfer.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // libcurl keeps this pointer without copying, so the request must outlive the transfer;
        // the explicit size lets the body hold zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    } else if (request.method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    const CURLcode code = curl_easy_perform(c);
    // Tested before the code, because Collect's refusal would otherwise show as a plain write
    // error.
    if (transfer.tooLarge) return {.error = "the answer is larger than " + std::to_string(MAX_ANSWER_BYTES) + " bytes"};
    // Covers transport failures only: a 404 still counts as CURLE_OK and returns with its status
    // and body.
    if (code != CURLE_OK) return {.error = curl_easy_strerror(code)};
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    HttpResponse response{.status = static_cast<int>(status), .body = std::move(transfer.body)};
    curl_header* retry = nullptr;
    if (curl_easy_header(c, "Retry-After", 0, CURLH_HEADER, -1, &retry) == CURLHE_OK && retry) {
        response.retryAfterSeconds = RetryAfterSeconds(retry->value);
    }
    return response;
}

}  // namespace engine
