#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

// One HTTP GET of a small text, bounded in every way the network allows:
//   - only addresses that QBWebAddresses::isAllowedManifestUrl accepts (HTTPS, or HTTP from this
//     machine itself), and no redirect is followed;
//   - only status 200 counts as an answer;
//   - the body may hold at most `maximumBytes`;
//   - the connection attempt is bounded by `connectionTimeoutMs`, and reading stops at
//     `readDeadlineMs` after the start, however slowly the server trickles its bytes;
//   - cancel() from any thread ends the fetch promptly, during the connection as during reading.
//
// JUCE's web stream on Linux enforces only the connection timeout and a floor of 100 bytes per
// second, so the body is read in small pieces with the deadline and the stop request checked
// between them; cancel() also closes the stream under the reader.
class QBBoundedFetch
{
public:
    struct Limits
    {
        int connectionTimeoutMs = 5000;
        int readDeadlineMs = 10000;
        int maximumBytes = 64 * 1024;
    };

    struct Result
    {
        enum class Outcome
        {
            received,       // status 200; `text` holds the body (possibly empty)
            refusedAddress, // the address is not one the check may read; nothing was sent
            noConnection,   // no answer from the server, or the transfer failed
            badStatus,      // an answer other than 200 (redirects included); `statusCode` says which
            tooLarge,       // the body is longer than `maximumBytes`
            timedOut,       // the body did not arrive before the deadline
            cancelled       // cancel() was called
        };

        Outcome outcome = Outcome::noConnection;
        int statusCode = 0;
        juce::String text;
    };

    QBBoundedFetch() = default;

    // Runs the fetch on the calling thread; returns when it is over.
    Result fetch (const juce::URL& url, const Limits& limits);

    // Ends a running fetch and refuses any later one; safe from any thread.
    void cancel();

private:
    // Bytes asked of the stream at a time: small enough that one read waits no longer than about
    // half a second at the stream's 100 bytes-per-second floor.
    static constexpr int readPieceSize = 48;

    bool registerStream (juce::WebInputStream* stream);

    std::atomic<bool> cancelled { false };
    std::mutex streamLock;
    juce::WebInputStream* activeStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE (QBBoundedFetch)
};
