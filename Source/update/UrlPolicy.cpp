/*
 * Decides which URLs the updater may contact and where redirects lead, working purely on text. The
 * scheme is what precedes the first "://", and the authority runs from there to the first '/', '?'
 * or '#'; the host test and redirect resolution both build on these pieces. A resolved redirect is
 * only text and must still pass isPermittedUpdateUrl before it is followed.
 */
#include "UrlPolicy.h"

namespace corvane::updater
{
namespace
{
    juce::String schemeOf(const juce::String& url)
    {
        const auto end = url.indexOf("://");
        return end > 0 ? url.substring(0, end).toLowerCase() : juce::String();
    }

    // "scheme://authority" of an absolute URL.
    juce::String originOf(const juce::String& url)
    {
        // Needs a URL containing "://"; without it the -1 from indexOf would put the cut at index
        // 2.
        const auto start = url.indexOf("://") + 3;
        const auto rest = url.substring(start);
        const auto end = rest.indexOfAnyOf("/?#");
        return url.substring(0, start) + (end < 0 ? rest : rest.substring(0, end));
    }

    bool isLoopbackHost(const juce::String& host)
    {
        return host.equalsIgnoreCase("localhost") || host == "127.0.0.1" || host == "::1";
    }
} // namespace

juce::String hostOf(const juce::String& url)
{
    if (schemeOf(url).isEmpty())
        return {};

    auto authority = originOf(url).fromFirstOccurrenceOf("://", false, false);

    // "user:pass@host" names the host after the last '@'.
    if (authority.containsChar('@'))
        authority = authority.fromLastOccurrenceOf("@", false, false);

    // An IPv6 literal ends at its bracket, followed by nothing or a port.
    if (authority.startsWithChar('['))
    {
        const auto close = authority.indexOfChar(']');
        const auto after = authority.substring(close + 1);
        // "[::1]:8080" has close at 4 and ":8080" after it, giving "::1"; "[::1]x" yields no host.
        if (close < 0 || (after.isNotEmpty() && ! after.startsWithChar(':')))
            return {};
        return authority.substring(1, close);
    }

    return authority.upToFirstOccurrenceOf(":", false, false);
}

bool isPermittedUpdateUrl(const juce::String& url)
{
    const auto scheme = schemeOf(url);
    const auto host = hostOf(url);

    if (host.isEmpty())
        return false;

    return scheme == "https" || (scheme == "http" && isLoopbackHost(host));
}

juce::String resolveRedirect(const juce::String& from, const juce::String& location)
{
    const auto target = location.trim();

    if (schemeOf(target).isNotEmpty())
        return target;

    // Tested before the single slash, which would also match and keep the old host.
    if (target.startsWith("//"))
        return schemeOf(from) + ":" + target;

    if (target.startsWithChar('/'))
        return originOf(from) + target;

    // A relative path replaces the last segment of the answering URL's path.
    const auto origin = originOf(from);
    const auto path = from.substring(origin.length()).upToFirstOccurrenceOf("?", false, false)
                                                     .upToFirstOccurrenceOf("#", false, false);
    return origin + path.upToLastOccurrenceOf("/", true, false) + (path.isEmpty() ? "/" : "") + target;
}

} // namespace corvane::updater
