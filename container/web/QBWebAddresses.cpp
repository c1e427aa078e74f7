/*
 * Keeps the update and web hosts in one lock-guarded pair, starting from the build settings, and
 * builds and checks addresses from them. The test setters and all readers go through exchange and
 * read, which take the same mutex. Every address function reads its host again, so a replaced host
 * takes effect on the next call.
 */
#include "container/web/QBWebAddresses.h"

#include <mutex>

// The build writes both; a build that does not falls back to the maker's host.
#ifndef NIMBRA_UPDATE_HOST
 #define NIMBRA_UPDATE_HOST "https://quillbird.com"
#endif

#ifndef NIMBRA_WEB_HOST
 #define NIMBRA_WEB_HOST "https://quillbird.com"
#endif

namespace QBWebAddresses
{
namespace
{
struct Hosts
{
    std::mutex lock;
    juce::String update { NIMBRA_UPDATE_HOST };
    juce::String web { NIMBRA_WEB_HOST };
};

// The processor reads the update host on whatever thread the host builds it on.
Hosts& hosts()
{
    static Hosts instance;
    return instance;
}

// The pointer to member picks the host, so both hosts share one lock; the old value is copied out
// before the new one is written.
juce::String exchange (juce::String Hosts::*member, const juce::String& host)
{
    auto& h = hosts();
    const std::lock_guard<std::mutex> guard (h.lock);
    auto previous = h.*member;
    h.*member = host;
    return previous;
}

juce::String read (juce::String Hosts::*member)
{
    auto& h = hosts();
    const std::lock_guard<std::mutex> guard (h.lock);
    return h.*member;
}

// Splits "scheme://authority" into its scheme and authority; false when the text has another form.
bool splitHost (const juce::String& host, juce::String& scheme, juce::String& authority)
{
    const int separator = host.indexOf ("://");

    if (separator <= 0)
        return false;

    scheme = host.substring (0, separator);
    authority = host.substring (separator + 3);
    return authority.isNotEmpty();
}

// The host name of an authority "name", "name:port", "[v6]" or "[v6]:port".
juce::String hostNameOf (const juce::String& authority)
{
    // A bracketed name keeps its closing bracket, so "[::1]:8080" gives "[::1]"; an unclosed
    // bracket gives the whole authority.
    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", true, false);

    return authority.upToFirstOccurrenceOf (":", false, false);
}

bool isPort (const juce::String& text)
{
    // At most five digits, then 1 to 65535: "0" and "65536" fail, "443" passes.
    return text.isNotEmpty() && text.length() <= 5 && text.containsOnly ("0123456789")
           && text.getIntValue() > 0 && text.getIntValue() <= 65535;
}
} // namespace

juce::String defaultUpdateHost() { return NIMBRA_UPDATE_HOST; }
juce::String defaultWebHost()    { return NIMBRA_WEB_HOST; }

juce::String updateHost() { return read (&Hosts::update); }
juce::String webHost()    { return read (&Hosts::web); }

juce::String setUpdateHost (const juce::String& host) { return exchange (&Hosts::update, host); }
juce::String setWebHost (const juce::String& host)    { return exchange (&Hosts::web, host); }

juce::URL manifestUrl()
{
    return juce::URL (updateHost() + manifestPath);
}

juce::String pathOf (Page page)
{
    switch (page)
    {
        case Page::manual:    return "/manuals/nimbra";
        case Page::downloads: return "/downloads";
    }

    // Reached only for a value outside the enum, which leaves the bare host as the address.
    return {};
}

juce::String addressOf (Page page)
{
    return webHost() + pathOf (page);
}

bool isLoopbackHost (const juce::String& hostName)
{
    return hostName == "127.0.0.1" || hostName == "::1" || hostName == "[::1]"
           || hostName.equalsIgnoreCase ("localhost");
}

bool isPlainHost (const juce::String& host)
{
    juce::String scheme, authority;

    if (! splitHost (host, scheme, authority) || (scheme != "https" && scheme != "http"))
        return false;

    const auto name = hostNameOf (authority);
    // Anything after the name must be a colon and a valid port: "name:443" leaves ":443" and
    // passes, "name:" leaves ":" and fails.
    const auto rest = authority.substring (name.length());

    if (rest.isNotEmpty() && ! (rest.startsWithChar (':') && isPort (rest.substring (1))))
        return false;

    // The brackets must close at the end and hold only hex digits, colons and dots; "[]" is too
    // short.
    if (name.startsWithChar ('['))
        return name.length() > 2 && name.endsWithChar (']')
               && name.substring (1, name.length() - 1).containsOnly ("0123456789abcdefABCDEF:.");

    // Letters, digits, dots and hyphens; no label starts with a hyphen.
    return name.isNotEmpty() && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
           && ! name.startsWithChar ('-') && ! name.contains (".-") && ! name.startsWithChar ('.');
}

bool isAllowedManifestUrl (const juce::URL& url)
{
    const auto address = url.toString (true);
    const int authorityStart = address.indexOf ("://");

    if (authorityStart <= 0)
        return false;

    const int pathStart = address.indexOfChar (authorityStart + 3, '/');
    const auto origin = pathStart < 0 ? address : address.substring (0, pathStart);
    juce::String scheme, authority;

    if (! isPlainHost (origin) || ! splitHost (origin, scheme, authority))
        return false;

    return scheme == "https" || isLoopbackHost (hostNameOf (authority));
}

bool isAllowedPageAddress (const juce::String& address)
{
    const auto host = webHost();

    if (! isPlainHost (host) || ! host.startsWith ("https://"))
        return false;

    // The address must equal exactly what addressOf builds from the current web host, so replacing
    // the host after an address was built refuses that address.
    return address == addressOf (Page::manual) || address == addressOf (Page::downloads);
}
} // namespace QBWebAddresses
