#pragma once

#include <memory>
#include <utility>

#include <juce_core/juce_core.h>

namespace corvane::updater
{

// Lets another thread abort the request a worker is blocked in: the destructor of the update
// checker cancels it, so a slow server never holds up the host's shutdown.
class RequestCanceller
{
public:
    // Records the stream the worker is about to block in; false once cancelled.
    bool attach(juce::WebInputStream& stream);
    void detach();
    void cancel();
    bool isCancelled() const;
    // Lets requests run again after cancel(), once no worker is left in the cancelled one.
    void reset();

private:
    juce::CriticalSection lock;
    juce::WebInputStream* active = nullptr;
    bool cancelled = false;
};

struct HttpGetOptions
{
    juce::String extraHeaders;
    int connectionTimeoutMs = 0;
    int maxRedirects = 5;
};

// The answer to one GET. While it lives, its stream stays attached to the canceller.
class HttpResponse
{
public:
    HttpResponse() = default;
    HttpResponse(HttpResponse&& other) noexcept;
    HttpResponse& operator=(HttpResponse&&) = delete;
    ~HttpResponse();

    std::unique_ptr<juce::WebInputStream> stream;   // null when refused, unreachable or cancelled
    int status = 0;                                 // 0 when no answer arrived
    bool refused = false;                           // the URL or a redirect broke the HTTPS rule

    bool isOk() const { return stream != nullptr && status == 200; }

private:
    friend HttpResponse httpGet(const juce::String&, const HttpGetOptions&, RequestCanceller&);
    RequestCanceller* canceller = nullptr;
};

// An HTTP GET that follows redirects itself, so every hop must pass `isPermittedUpdateUrl`.
HttpResponse httpGet(const juce::String& url, const HttpGetOptions& options, RequestCanceller& canceller);

} // namespace corvane::updater
