#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support
{
// A small HTTP server on 127.0.0.1, on a port the system chooses, for the length of a test. It
// answers every request with the same response, one connection at a time, and can send the body
// slowly (a few bytes at a time), stall after the headers, or hold its answer until released.
class LocalHttpServer
{
public:
    struct Response
    {
        int status = 200;
        std::string reason = "OK";
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        bool sendContentLength = true;

        // After the headers: the body in pieces of this many bytes, one piece per interval (0: all
        // at once). With `endless`, the body is sent again and again until the client goes.
        int trickleBytes = 0;
        int trickleIntervalMs = 0;
        bool endless = false;

        // Whether each answer waits, once its request has been read, until release() is called.
        bool heldUntilReleased = false;

        static Response json (const std::string& body);
        static Response withStatus (int status, const std::string& reason, const std::string& body = {});
    };

    explicit LocalHttpServer (Response response);
    ~LocalHttpServer();

    int port() const noexcept { return boundPort; }

    // "http://127.0.0.1:<port>" followed by the path.
    std::string url (const std::string& path = "/NIMBRAcurrentVersion.json") const;

    int requestCount() const noexcept { return requests.load(); }

    // Lets held answers (and every later one) go.
    void release() noexcept { released = true; }
    std::string lastRequestLine() const;

    // A port on 127.0.0.1 on which nothing listens.
    static int closedPort();

private:
    void serve();
    void answer (int connection);
    bool sendAll (int connection, const std::string& data);
    bool waitFor (int milliseconds);

    const Response response;
    int listener = -1;
    int boundPort = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> requests { 0 };
    std::atomic<bool> released { false };
    mutable std::mutex lock;
    std::string requestLine;
    std::thread thread;
};
} // namespace testing_support
