#include "container/update/QBBoundedFetch.h"

#include "container/web/QBWebAddresses.h"

bool QBBoundedFetch::registerStream (juce::WebInputStream* stream)
{
    const std::lock_guard<std::mutex> guard (streamLock);

    if (stream != nullptr && cancelled.load())
        return false;

    activeStream = stream;
    return true;
}

void QBBoundedFetch::cancel()
{
    cancelled.store (true);

    const std::lock_guard<std::mutex> guard (streamLock);

    // JUCE's stream may be cancelled from another thread: it closes the transfer under its own
    // lock, and the reader then finds it closed.
    if (activeStream != nullptr)
        activeStream->cancel();
}

QBBoundedFetch::Result QBBoundedFetch::fetch (const juce::URL& url, const Limits& limits)
{
    using Outcome = Result::Outcome;

    if (! QBWebAddresses::isAllowedManifestUrl (url))
        return { Outcome::refusedAddress, 0, {} };

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + limits.readDeadlineMs;

    // The stream is built here rather than by URL::createInputStream, so that it can be
    // cancelled while it is still connecting.
    juce::WebInputStream stream (url, false);
    stream.withConnectionTimeout (limits.connectionTimeoutMs);
    stream.withNumRedirectsToFollow (0);

    if (! registerStream (&stream))
        return { Outcome::cancelled, 0, {} };

    // Unregisters the stream before it goes, whichever way the fetch ends.
    struct Unregister
    {
        QBBoundedFetch& owner;
        ~Unregister() { owner.registerStream (nullptr); }
    } unregister { *this };

    const bool connected = stream.connect (nullptr) && ! stream.isError();

    if (cancelled.load())
        return { Outcome::cancelled, 0, {} };

    if (! connected)
        return { Outcome::noConnection, 0, {} };

    const int statusCode = stream.getStatusCode();

    if (statusCode != 200)
        return { Outcome::badStatus, statusCode, {} };

    if (stream.getTotalLength() > limits.maximumBytes)
        return { Outcome::tooLarge, statusCode, {} };

    juce::MemoryOutputStream body;
    char piece[readPieceSize];

    while (! stream.isExhausted())
    {
        if (cancelled.load())
            return { Outcome::cancelled, statusCode, {} };

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return { Outcome::timedOut, statusCode, {} };

        const int bytesRead = stream.read (piece, (int) sizeof (piece));

        if (bytesRead <= 0)
            break;

        body.write (piece, (size_t) bytesRead);

        if ((int) body.getDataSize() > limits.maximumBytes)
            return { Outcome::tooLarge, statusCode, {} };
    }

    if (cancelled.load())
        return { Outcome::cancelled, statusCode, {} };

    // A transfer that broke off part-way is no answer, whatever arrived before.
    if (stream.isError())
        return { Outcome::noConnection, statusCode, {} };

    return { Outcome::received, statusCode, body.toUTF8() };
}
