#pragma once

#include <juce_core/juce_core.h>

namespace corvane::updater
{

// Update traffic goes over HTTPS; plain HTTP is accepted only for this machine's loopback
// address (127.0.0.1, ::1 or localhost), where a local test server lives.
bool isPermittedUpdateUrl(const juce::String& url);

// The host part of an absolute URL, without user info, port or IPv6 brackets; empty if none.
juce::String hostOf(const juce::String& url);

// Where a redirect's Location header points, resolved against the URL that answered.
juce::String resolveRedirect(const juce::String& from, const juce::String& location);

} // namespace corvane::updater
