/*
 * Performs a GET that another thread can cancel, checking every address, redirect targets
 * included, before connecting to it. The canceller points at whichever stream is in use without
 * owning it, so each path must detach before that stream is destroyed. A successful response keeps
 * its stream attached, so a cancel also ends the later reading of the body.
 */
#include "HttpGet.h"

#include "UrlPolicy.h"

namespace corvane::updater
{

// Cancellation sticks until reset, so a cancel that arrives between two hops stops the next one
// here.
bool RequestCanceller::attach(juce::WebInputStream& stream)
{
    const juce::ScopedLock sl(lock);
    if (cancelled)
        return false;

    active = &stream;
    return true;
}

void RequestCanceller::detach()
{
    const juce::ScopedLock sl(lock);
    active = nullptr;
}

void RequestCanceller::cancel()
{
    const juce::ScopedLock sl(lock);
    cancelled = true;

    // Ends a blocking connect or read on the worker within one network poll.
    if (active != nullptr)
        active->cancel();
}

bool RequestCanceller::isCancelled() const
{
    const juce::ScopedLock sl(lock);
    return cancelled;
}

void RequestCanceller::reset()
{
    const juce::ScopedLock sl(lock);
    cancelled = false;
    active = nullptr;
}

// Takes the canceller away from the source, so that only the new owner of the stream detaches it.
HttpResponse::HttpResponse(HttpResponse&& other) noexcept
    : stream(std::move(other.stream)), status(other.status), refused(other.refused),
      canceller(std::exchange(other.canceller, nullptr))
{
}

HttpResponse::~HttpResponse()
{
    // Runs before the stream member is destroyed, so cancel cannot reach a deleted stream.
    if (canceller != nullptr)
        canceller->detach();
}

namespace
{
    bool isRedirect(int status)
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }
} // namespace

HttpResponse httpGet(const juce::String& url, const HttpGetOptions& options, RequestCanceller& canceller)
{
    HttpResponse response;
    auto current = url;

    // With maxRedirects at 2, redirects at hops 0 and 1 are followed, and one at hop 2 is returned
    // without a stream.
    for (int hop = 0;; ++hop)
    {
        if (! isPermittedUpdateUrl(current))
        {
            response.refused = true;
            response.status = 0;   // nothing was asked of the refused address
            return response;
        }

        auto stream = std::make_unique<juce::WebInputStream>(juce::URL(current), false);
        stream->withExtraHeaders(options.extraHeaders)
               .withConnectionTimeout(options.connectionTimeoutMs)
               .withNumRedirectsToFollow(0);   // followed here, one checked hop at a time

        if (! canceller.attach(*stream))
            return response;

        response.canceller = &canceller;
        const auto connected = stream->connect(nullptr);
        response.status = connected ? stream->getStatusCode() : 0;

        // A cancel during the connect counts as a failure even if the connect succeeded, and
        // status 0 reports both.
        if (! connected || canceller.isCancelled())
        {
            response.status = 0;
            canceller.detach();
            response.canceller = nullptr;
            return response;
        }

        const auto location = stream->getResponseHeaders()["Location"];

        if (! isRedirect(response.status) || location.isEmpty())
        {
            response.stream = std::move(stream);
            return response;
        }

        canceller.detach();
        response.canceller = nullptr;

        // Past the limit the redirect itself is the answer, which no caller accepts as 200.
        if (hop >= options.maxRedirects)
            return response;

        // A relative Location is resolved against the current address, and the result is checked
        // at the top of the loop.
        current = resolveRedirect(current, location);
    }
}

} // namespace corvane::updater
