/*
 * Requests leave through the browser's fetch, and their answers return to the game in two stages.
 * Send files the completion under a number, which the page hands back to orbita_http_answered with
 * the result. Answered then moves the completion from the in-flight map to the answered list, and
 * DeliverPending runs it. Completions therefore run inside DeliverPending, not inside the
 * browser's callback.
 */
#include "engine/platform/WebHttpClient.h"

#include <emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

// The exported C function gets no object from the page, so it finds the client here.
WebHttpClient* g_current = nullptr;

// clang-format off
EM_JS(void, orbita_http_send, (int id, const char* method, const char* url, const char* headers,
                               const char* body, int bodySize, double timeoutMs), {
    const answer = (status, text, error, retry) => {
        const t = allocateUTF8(text);
        const e = allocateUTF8(error);
        const r = allocateUTF8(retry || "");
        _orbita_http_answered(id, status, t, e, r);
    };
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), timeoutMs);
    const options = { method: UTF8ToString(method), headers: JSON.parse(UTF8ToString(headers)),
                      signal: controller.signal, redirect: "error", credentials: "omit" };
    if (bodySize > 0) options.body = HEAPU8.slice(body, body + bodySize);
    fetch(UTF8ToString(url), options)
        .then((response) => response.text().then((text) => answer(response.status, text, "",
                                                                        response.headers.get("Retry-After"))))
        .catch((e) => answer(0, "", e.name === "AbortError" ? "timed out" : String(e.message || e)))
        .finally(() => clearTimeout(timer));
});
// clang-format on

}  // namespace

WebHttpClient::WebHttpClient() { g_current = this; }

WebHttpClient::~WebHttpClient() {
    // A client constructed since then has put itself here and must stay registered.
    if (g_current == this) g_current = nullptr;
}

void WebHttpClient::Send(HttpRequest request, Completion done) {
    const int id = m_next++;
    m_inFlight[id] = std::move(done);
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers) headers[name] = value;
    // The page parses the strings and copies the body before this call returns, so the request and
    // the temporary header text may die afterwards. A timeout of 1.5 seconds goes out as 1500 ms.
    orbita_http_send(id, request.method.c_str(), request.url.c_str(), headers.dump().c_str(), request.body.data(),
                     static_cast<int>(request.body.size()), request.timeoutSeconds * 1000);
}

void WebHttpClient::Answered(int id, HttpResponse response) {
    auto found = m_inFlight.find(id);
    if (found == m_inFlight.end()) return;
    // The whole response is replaced, so the oversized text is not kept until delivery.
    if (response.body.size() > MAX_ANSWER_BYTES) {
        response = {.error = "the answer is larger than " + std::to_string(MAX_ANSWER_BYTES) + " bytes"};
    }
    m_answered.emplace_back(std::move(found->second), std::move(response));
    m_inFlight.erase(found);
}

void WebHttpClient::DeliverPending() {
    // Taken out first, since a completion may call back into this client; answers added meanwhile
    // wait for the next call.
    auto batch = std::move(m_answered);
    m_answered.clear();
    for (auto& [done, response] : batch) {
        if (done) done(response);
    }
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void orbita_http_answered(int id, int status, char* body, char* error,
                                                          char* retryAfter) {
    engine::HttpResponse response{.status = status,
                                  .body = body ? body : "",
                                  .error = error ? error : "",
                                  .retryAfterSeconds = retryAfter ? engine::RetryAfterSeconds(retryAfter) : 0};
    // The page allocated these on the module's heap and leaves them to us. The response holds
    // copies by now, and they are freed even when no client is left.
    std::free(body);
    std::free(error);
    std::free(retryAfter);
    if (engine::g_current) engine::g_current->Answered(id, std::move(response));
}
