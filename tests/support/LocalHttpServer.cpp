/*
 * Serves one fixed response over loopback TCP, one connection at a time. The constructor binds a
 * listener and starts a thread running serve(), which accepts each connection, hands it to
 * answer() and then closes it. answer() reads the request head, records its first line under the
 * mutex and counts it. It may then wait for release(), then writes the status line, headers and
 * body, all at once or in trickled pieces. The destructor sets stopping, which ends every wait
 * loop so the join returns, and closes the listener only after the join.
 */
#include "tests/support/LocalHttpServer.h"

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support
{
namespace
{
// A listening socket on 127.0.0.1 at a port the system chooses; -1 on failure.
int listenOnLoopback (int& port)
{
    const int fd = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return -1;

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname then reads the chosen port back into address.
    address.sin_port = 0;
    socklen_t length = sizeof (address);

    if (bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || listen (fd, 8) != 0
        || getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        close (fd);
        return -1;
    }

    port = ntohs (address.sin_port);
    return fd;
}
} // namespace

LocalHttpServer::Response LocalHttpServer::Response::json (const std::string& body)
{
    Response r;
    r.headers.emplace_back ("Content-Type", "application/json");
    r.body = body;
    return r;
}

LocalHttpServer::Response LocalHttpServer::Response::withStatus (int status, const std::string& reason,
                                                                 const std::string& body)
{
    Response r;
    r.status = status;
    r.reason = reason;
    r.body = body;
    return r;
}

LocalHttpServer::LocalHttpServer (Response responseToSend)
    : response (std::move (responseToSend))
{
    listener = listenOnLoopback (boundPort);

    if (listener >= 0)
        thread = std::thread ([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // Set before the join so that the accept loop and any read, hold or trickle loop stop within a
    // few milliseconds.
    stopping = true;

    if (thread.joinable())
        thread.join();

    if (listener >= 0)
        close (listener);
}

std::string LocalHttpServer::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (boundPort) + path;
}

std::string LocalHttpServer::lastRequestLine() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return requestLine;
}

// Binds a port and closes it at once, so nothing listened there the moment before it is returned;
// 0 if the bind failed.
int LocalHttpServer::closedPort()
{
    int port = 0;
    const int fd = listenOnLoopback (port);

    if (fd >= 0)
        close (fd);

    return port;
}

bool LocalHttpServer::waitFor (int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

    while (std::chrono::steady_clock::now() < end)
    {
        if (stopping)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // Even after the full wait, a stop requested meanwhile reports false so trickling ends.
    return ! stopping;
}

bool LocalHttpServer::sendAll (int connection, const std::string& data)
{
    size_t sent = 0;

    while (sent < data.size())
    {
        // MSG_NOSIGNAL makes a peer that has gone away give an error instead of raising SIGPIPE.
        const auto n = send (connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);

        if (n <= 0)
            return false;

        sent += (size_t) n;
    }

    return true;
}

void LocalHttpServer::serve()
{
    while (! stopping)
    {
        pollfd waiting { listener, POLLIN, 0 };

        // The 20 ms timeout lets the loop notice stopping even when no client connects.
        if (poll (&waiting, 1, 20) <= 0)
            continue;

        const int connection = accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

        if (connection < 0)
            continue;

        answer (connection);
        close (connection);
    }
}

void LocalHttpServer::answer (int connection)
{
    // The request: everything up to the empty line.
    std::string request;
    char buffer[1024];

    // Reading ends at the blank line, at 16384 bytes or on stop; a stalled client is polled every
    // 20 ms.
    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 16384 && ! stopping)
    {
        pollfd waiting { connection, POLLIN, 0 };

        if (poll (&waiting, 1, 20) <= 0)
            continue;

        const auto n = recv (connection, buffer, sizeof (buffer), 0);

        // The peer closed or failed before finishing its head: nothing is recorded or counted.
        if (n <= 0)
            return;

        request.append (buffer, (size_t) n);
    }

    {
        const std::lock_guard<std::mutex> guard (lock);
        // With no CRLF, find gives npos and the whole received text becomes the line.
        requestLine = request.substr (0, request.find ("\r\n"));
    }

    ++requests;

    while (response.heldUntilReleased && ! released && ! stopping)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    std::string head = "HTTP/1.1 " + std::to_string (response.status) + " " + response.reason + "\r\n";

    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";

    // An endless body has no end to announce, so it gets no length.
    if (response.sendContentLength && ! response.endless)
        head += "Content-Length: " + std::to_string (response.body.size()) + "\r\n";

    head += "Connection: close\r\n\r\n";

    if (! sendAll (connection, head))
        return;

    if (response.trickleBytes <= 0)
    {
        sendAll (connection, response.body);
        return;
    }

    do
    {
        // A 10-byte body with trickleBytes 4 goes out as pieces of 4, 4 and 2 bytes, each after
        // one interval.
        for (size_t at = 0; at < response.body.size(); at += (size_t) response.trickleBytes)
            if (! waitFor (response.trickleIntervalMs)
                || ! sendAll (connection, response.body.substr (at, (size_t) response.trickleBytes)))
                return;
    } while (response.endless && ! stopping);
}
} // namespace testing_support
