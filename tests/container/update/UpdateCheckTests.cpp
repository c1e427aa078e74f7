/*
 * Drives QBUpdateManager and QBBoundedFetch against a local HTTP server that serves chosen
 * answers. For each answer the tests check the update status, the latest version reported, the
 * exact text written to stderr and the notification setting left in the file. In the shown cases
 * the status is 1 when the manifest's version equals the build's own, 2 when it differs in either
 * direction, and 0 when no version was read. Each check is started with checkForUpdates, and
 * messages are then pumped until the manager neither checks nor holds a pending update. Later
 * groups cover the one-check rule, processors sharing a running check, how fast closing returns,
 * the fetch's deadline and cancellation, and the default update host.
 */
#include <gtest/gtest.h>

#include "container/processor/QBProcessor.h"
#include "container/update/QBBoundedFetch.h"
#include "container/update/QBUpdateManager.h"
#include "container/web/QBWebAddresses.h"
#include "source/PluginProcessor.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TemporarySettings.h"
#include "tests/support/TestProcessing.h"
#include "tests/support/UserFiles.h"

#include <memory>
#include <optional>

using testing_support::LocalHttpServer;
using Response = LocalHttpServer::Response;
using SettingsStore = testing_support::TemporarySettings;

namespace
{
// Waits until the check has ended and its result, if any, has reached the message thread.
bool finishCheck (QBUpdateManager& manager)
{
    // Returns whatever pumpMessagesUntil returns, so false means the wait ran out with the check
    // or its result still outstanding; callers turn that into a test failure.
    return testing_support::pumpMessagesUntil ([&] { return ! manager.isChecking() && ! manager.isUpdatePending(); });
}

// Waits until no check of this process runs any more: one cancelled with its manager ends by
// itself a little later (longer on a loaded machine), and until then every new check is skipped.
bool noCheckRemains()
{
    // isAnyCheckRunning is static, so this wait covers every manager in the process, including
    // managers already destroyed whose check has not yet ended.
    return testing_support::pumpMessagesUntil ([] { return ! QBUpdateManager::isAnyCheckRunning(); }, 5000);
}

// What runCheck observes: the status as an int, the latest version text, and everything written to
// stderr while the check ran.
struct CheckOutcome
{
    int status;
    juce::String latestVersion;
    std::string diagnostics;
};

// Stderr is captured across the whole check, so the diagnostics hold only what this check printed.
CheckOutcome runCheck (QBUpdateManager& manager, const juce::URL& url)
{
    testing::internal::CaptureStderr();
    manager.checkForUpdates (url);
    const bool finished = finishCheck (manager);
    // The captured text is read back before any expectation, so stderr is released even when the
    // wait has failed.
    auto diagnostics = testing::internal::GetCapturedStderr();
    // EXPECT rather than ASSERT, so a check that did not end still returns its outcome and gets
    // compared.
    EXPECT_TRUE (finished) << "the check did not end";

    const auto& status = manager.updateStatus.getValue();
    // A void status, meaning none was ever set, becomes -1 so that it cannot be mistaken for
    // status 0.
    return { status.isVoid() ? -1 : (int) status, manager.getLatestVersion(), diagnostics };
}

// Wall time measured with the high-resolution millisecond counter; used to bound how long
// destroying a manager or processor takes.
double millisecondsToRun (const std::function<void()>& action)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    action();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

// The manager prints the address inside double quotes, and this builds the same form for
// comparison.
std::string quotedUrl (const std::string& url)
{
    return "\"" + url + "\"";
}

//==================================================================================================
// What one answer leads to, on a fresh installation (no notification key yet).
struct AnswerCase
{
    // Also serves as the instantiation suffix in INSTANTIATE_TEST_SUITE_P, so it has to be a valid
    // gtest test name.
    const char* name;
    Response response;
    // Expected status as read through runCheck: 0, 1 or 2.
    int status;
    const char* latestVersion;
    const char* diagnostic; // empty: none; "{url}" stands for the quoted address
    // The key's value after the check; nullopt means the key was never written, which every
    // no-answer case expects.
    std::optional<bool> notification;
};

// Builds an object with a valid "linux" key whose "x" holds depth nested empty arrays; depth 2
// gives {"linux":"1.0.2","x":[[]]}, and depth 30000 adds 60000 brackets, which the case expects to
// be reported as not an object.
std::string nested (int depth)
{
    return "{\"linux\":\"1.0.2\",\"x\":" + std::string ((size_t) depth, '[') + std::string ((size_t) depth, ']') + "}";
}

// A valid manifest padded with 70000 spaces inside a string, so only its size can make it fail;
// both oversized cases expect the "too large" line.
std::string oversizedManifest()
{
    return R"({"linux":"1.0.2","padding":")" + std::string (70000, ' ') + "\"}";
}

// Takes the response by value and clears sendContentLength, so the case built from it differs from
// the plain oversized case only in that flag.
Response withoutLength (Response r)
{
    r.sendContentLength = false;
    return r;
}

// The exact stderr lines the manager prints, each ending in a newline; tooLarge keeps the {url}
// placeholder, which the test fills in.
const char* const notFound = "checkForUpdates: property \"linux\" not found\n";
const char* const notAnObject = "checkForUpdates: Did not receive an object\n";
const char* const tooLarge = "checkForUpdates: Answer from URL {url} is too large\n";

// The first case builds its manifest from the build's version macro, so it matches whatever
// version is under test; 33 nines count as no answer, and a valid body under status 404 or 500
// still gives status 0.
const AnswerCase answerCases[] = {
    { "TheSameVersionIsUpToDateAndMarksTheNoticeSeen", Response::json (R"({"win":"1.0.2","mac":"1.0.2","linux":")" NIMBRA_VERSION R"("})"),
      1, NIMBRA_VERSION, "", false },
    { "ANewerVersionIsAnUpdateAndOpensTheNoticeNextTime", Response::json (R"({"linux":"1.0.2"})"), 2, "1.0.2", "", true },
    { "AnOlderVersionIsAnUpdateToo", Response::json (R"({"linux":"1.0.0"})"), 2, "1.0.0", "", true },
    { "ANumberReadsAsItsDecimalText", Response::json (R"({"linux":2})"), 2, "2", "", true },
    { "OtherPropertiesAreIgnored", Response::json (R"({"linux":"1.0.2","notes":{"a":[1,2]}})"), 2, "1.0.2", "", true },
    { "AMissingKeyIsNoAnswer", Response::json (R"({"win":"1.0.2","mac":"1.0.2"})"), 0, "", notFound, std::nullopt },
    { "AKeyInAnotherCaseIsNoAnswer", Response::json (R"({"Linux":"1.0.2"})"), 0, "", notFound, std::nullopt },
    { "AnEmptyVersionIsNoAnswer", Response::json (R"({"linux":""})"), 0, "", notFound, std::nullopt },
    { "ABooleanIsNoAnswer", Response::json (R"({"linux":true})"), 0, "", notFound, std::nullopt },
    { "NullIsNoAnswer", Response::json (R"({"linux":null})"), 0, "", notFound, std::nullopt },
    { "AnArrayIsNoAnswer", Response::json (R"({"linux":["1.0.2"]})"), 0, "", notFound, std::nullopt },
    { "AnObjectIsNoAnswer", Response::json (R"({"linux":{"version":"1.0.2"}})"), 0, "", notFound, std::nullopt },
    { "ALongTextIsNoAnswer", Response::json ("{\"linux\":\"" + std::string (33, '9') + "\"}"), 0, "", notFound,
      std::nullopt },
    { "AnEmptyArrayIsNotAnObject", Response::json ("[]"), 0, "", notAnObject, std::nullopt },
    { "TheNullLiteralIsNotAnObject", Response::json ("null"), 0, "", notAnObject, std::nullopt },
    { "DeepNestingIsRefusedBeforeParsing", Response::json (nested (30000)), 0, "", notAnObject, std::nullopt },
    { "AnEmptyBodyIsUnreadable", Response::json (""), 0, "",
      "checkForUpdates: Unable to read text stream from URL {url}\n", std::nullopt },
    { "ANotFoundStatusIsNoAnswer", Response::withStatus (404, "Not Found", R"({"linux":"1.0.2"})"), 0, "",
      "checkForUpdates: HTTP status 404 from URL {url}\n", std::nullopt },
    { "AServerErrorIsNoAnswer", Response::withStatus (500, "Internal Server Error", R"({"linux":"1.0.2"})"), 0, "",
      "checkForUpdates: HTTP status 500 from URL {url}\n", std::nullopt },
    { "AnOversizedBodyIsRefusedByItsLength", Response::json (oversizedManifest()), 0, "", tooLarge, std::nullopt },
    { "AnOversizedBodyIsRefusedWhileReading", withoutLength (Response::json (oversizedManifest())), 0, "", tooLarge,
      std::nullopt },
};

// gtest calls this to print a parameter, so failure output shows the case name instead of the
// struct's raw bytes.
void PrintTo (const AnswerCase& c, std::ostream* os) { *os << c.name; }

class Answer : public ::testing::TestWithParam<AnswerCase> {};
} // namespace

TEST_P (Answer, SetsTheStatusTheVersionTheDiagnosticAndTheSetting)
{
    const auto& c = GetParam();
    // Each case gets its own server and a fresh settings store, so the notification key starts
    // absent.
    LocalHttpServer server (c.response);
    SettingsStore settings;
    QBUpdateManager manager (&settings.store);

    const auto outcome = runCheck (manager, juce::URL (server.url()));

    EXPECT_EQ (outcome.status, c.status);
    EXPECT_EQ (outcome.latestVersion, juce::String (c.latestVersion));
    EXPECT_EQ (outcome.diagnostics, juce::String (c.diagnostic).replace ("{url}", quotedUrl (server.url())).toStdString());
    // Compares against the optional, so a no-answer case fails if it wrote the key at all.
    EXPECT_EQ (settings.boolOnDisk (QBUpdateManager::notificationKey), c.notification);
    // Pins the request as a single GET of the manifest path over HTTP/1.1.
    EXPECT_EQ (server.lastRequestLine(), "GET /NIMBRAcurrentVersion.json HTTP/1.1");
}

// The name generator returns each case's name, matching PrintTo.
INSTANTIATE_TEST_SUITE_P (UpdateCheck, Answer, ::testing::ValuesIn (answerCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (UpdateCheck, AClosedPortIsAConnectionFailure)
{
    SettingsStore settings;
    QBUpdateManager manager (&settings.store);
    // Built by hand around closedPort so that no server answers; the diagnostic then has to name
    // this exact address.
    const auto url = "http://127.0.0.1:" + std::to_string (LocalHttpServer::closedPort()) + "/NIMBRAcurrentVersion.json";

    const auto outcome = runCheck (manager, juce::URL (url));

    EXPECT_EQ (outcome.status, 0);
    EXPECT_EQ (outcome.diagnostics, "checkForUpdates: Unable to connect to URL " + quotedUrl (url) + "\n");
}

TEST (UpdateCheck, ARedirectIsNotFollowed)
{
    LocalHttpServer target (Response::json (R"({"linux":"1.0.2"})"));
    auto redirect = Response::withStatus (302, "Found");
    // Location points at a second live server; its zero request count shows the redirect was not
    // followed, not merely that it failed.
    redirect.headers.emplace_back ("Location", target.url());
    LocalHttpServer server (redirect);
    SettingsStore settings;
    QBUpdateManager manager (&settings.store);

    const auto outcome = runCheck (manager, juce::URL (server.url()));

    EXPECT_EQ (outcome.status, 0);
    EXPECT_EQ (outcome.diagnostics, "checkForUpdates: HTTP status 302 from URL " + quotedUrl (server.url()) + "\n");
    EXPECT_EQ (server.requestCount(), 1);
    EXPECT_EQ (target.requestCount(), 0);
}

TEST (UpdateCheck, OnlyHttpsLeavesTheMachine)
{
    // Plain HTTP to another machine is refused before anything is sent; HTTPS to a server that
    // speaks plain HTTP fails its handshake.
    LocalHttpServer server (Response::json (R"({"linux":"1.0.2"})"));
    const std::string plainHttpElsewhere = "http://192.0.2.1/NIMBRAcurrentVersion.json";
    // HTTPS to the local plain server passes the scheme rule, and the failed handshake prints the
    // same "Unable to connect" line as a closed port.
    const std::string httpsToPlainServer = "https://127.0.0.1:" + std::to_string (server.port()) + "/NIMBRAcurrentVersion.json";

    {
        QBUpdateManager manager (nullptr);
        const auto outcome = runCheck (manager, juce::URL (plainHttpElsewhere));
        EXPECT_EQ (outcome.status, 0);
        EXPECT_EQ (outcome.diagnostics,
                   "checkForUpdates: Refusing URL " + quotedUrl (plainHttpElsewhere) + ": only HTTPS is allowed\n");
    }

    {
        // A fresh manager for each attempt, because the failed first check's thread stays with its
        // manager and a second check there would only print the busy line.
        QBUpdateManager manager (nullptr);
        const auto outcome = runCheck (manager, juce::URL (httpsToPlainServer));
        EXPECT_EQ (outcome.status, 0);
        EXPECT_EQ (outcome.diagnostics, "checkForUpdates: Unable to connect to URL " + quotedUrl (httpsToPlainServer) + "\n");
    }
}

//==================================================================================================
// The setting "notification_menu_show".

TEST (UpdateCheck, AnUpdateKeepsAStoredNotificationSettingAndTheCurrentVersionTurnsItOff)
{
    struct Case
    {
        const char* manifest;
        bool stored;
        int status;
        bool after;
    };

    // An update leaves the stored value as it was (true stays true, false stays false), while the
    // build's own version writes false.
    const Case cases[] = { { R"({"linux":"1.0.2"})", true, 2, true },
                           { R"({"linux":"1.0.2"})", false, 2, false },
                           { R"({"linux":")" NIMBRA_VERSION R"("})", true, 1, false } };

    for (const auto& c : cases)
    {
        LocalHttpServer server (Response::json (c.manifest));
        SettingsStore settings;
        // Written before the manager is built, so the manager starts from the stored value.
        settings.write (QBUpdateManager::notificationKey, c.stored);
        QBUpdateManager manager (&settings.store);

        EXPECT_EQ (runCheck (manager, juce::URL (server.url())).status, c.status) << c.manifest;
        EXPECT_EQ (settings.boolOnDisk (QBUpdateManager::notificationKey), c.after) << c.manifest << " " << c.stored;
    }
}

TEST (UpdateCheck, WritingTheSettingKeepsWhatAnotherInstanceSavedMeanwhile)
{
    SettingsStore settings;
    settings.store.getCommonSettings (true); // this instance has read the file

    // Another instance, with its own store on the same file, saves a key.
    juce::ApplicationProperties other;
    // options() gives the same file parameters, so both stores work on one file.
    other.setStorageParameters (settings.options());
    other.getCommonSettings (true)->setValue ("sizeRatio", 0.75);
    other.saveIfNeeded();

    QBUpdateManager manager (&settings.store);
    // setSeen writes the key as false; the test expects this to merge with the file rather than
    // replace it with this instance's older copy, which would lose sizeRatio.
    manager.setSeen();

    // A fresh PropertiesFile reads straight from the file, independent of both stores.
    juce::PropertiesFile onDisk (settings.options());
    EXPECT_DOUBLE_EQ (onDisk.getDoubleValue ("sizeRatio"), 0.75);
    EXPECT_EQ (settings.boolOnDisk (QBUpdateManager::notificationKey), false);
}

TEST (UpdateCheck, WithoutASettingsStoreTheStatusIsStillSet)
{
    LocalHttpServer server (Response::json (R"({"linux":"1.0.2"})"));
    QBUpdateManager manager (nullptr);

    EXPECT_EQ (runCheck (manager, juce::URL (server.url())).status, 2);
    // With no store there is nothing to assert; setSeen only has to return.
    manager.setSeen();
}

//==================================================================================================
// One check at a time, and a prompt end.

namespace
{
// Sends the headers, then nothing until the test ends.
Response stalled()
{
    // One byte every 600000 ms means the first body byte would wait ten minutes, far longer than
    // any test runs.
    auto r = Response::json (R"({"linux":"1.0.2"})");
    r.trickleBytes = 1;
    r.trickleIntervalMs = 600000;
    return r;
}

// Sends the body a byte at a time, forever.
Response trickling (int intervalMs, int bytes = 1)
{
    auto r = Response::json (R"({"linux":"1.0.2"} )");
    r.trickleBytes = bytes;
    r.trickleIntervalMs = intervalMs;
    // endless keeps the server sending, so the read never reaches an end of body and can only stop
    // by cancellation or a limit.
    r.endless = true;
    return r;
}

const char* const busyLine = "checkForUpdates: HTTP thread already busy - skipping this update check\n";
} // namespace

TEST (UpdateCheck, ASecondCheckOfTheSameManagerIsSkippedWhileItsThreadRemains)
{
    // While the first check runs.
    {
        LocalHttpServer server (stalled());
        QBUpdateManager manager (nullptr);
        manager.checkForUpdates (juce::URL (server.url()));
        // Waits until the server has seen the request, so the first check is surely in flight
        // before the second is tried.
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return server.requestCount() == 1; }));

        testing::internal::CaptureStderr();
        // The skip is printed during the call itself, so stderr is read back without pumping
        // messages.
        manager.checkForUpdates (juce::URL (server.url()));
        EXPECT_EQ (testing::internal::GetCapturedStderr(), busyLine);
        EXPECT_EQ (server.requestCount(), 1);
    }
    // The first manager was destroyed with its check still stalled, and the next block needs that
    // check gone.
    ASSERT_TRUE (noCheckRemains());

    // After a failed check, whose thread is only collected with the manager.
    {
        LocalHttpServer server (Response::withStatus (404, "Not Found"));
        QBUpdateManager manager (nullptr);
        ASSERT_EQ (runCheck (manager, juce::URL (server.url())).status, 0);

        // The same manager's second check is skipped, and the request count staying at 1 shows no
        // request went out.
        EXPECT_EQ (runCheck (manager, juce::URL (server.url())).diagnostics, busyLine);
        EXPECT_EQ (server.requestCount(), 1);
    }

    // A successful check's thread is collected with its result: a later check runs again.
    {
        LocalHttpServer server (Response::json (R"({"linux":"1.0.2"})"));
        QBUpdateManager manager (nullptr);
        ASSERT_EQ (runCheck (manager, juce::URL (server.url())).status, 2);

        EXPECT_EQ (runCheck (manager, juce::URL (server.url())).diagnostics, "");
        // A second request on the server confirms the later check really fetched.
        EXPECT_EQ (server.requestCount(), 2);
    }
}

namespace
{
// Holds each answer until the test releases it, so that the check runs while instances start.
Response held (Response r)
{
    r.heldUntilReleased = true;
    return r;
}

// A processor whose update check reads the server.
std::unique_ptr<PluginProcessor> processorCheckingAt (const LocalHttpServer& server)
{
    // setUpdateHost returns the previous host, which is restored right after construction; the
    // processor still reaches this server, so it takes the host while it is being constructed.
    const auto previous = QBWebAddresses::setUpdateHost ("http://127.0.0.1:" + juce::String (server.port()));
    auto processor = std::make_unique<PluginProcessor>();
    QBWebAddresses::setUpdateHost (previous);
    return processor;
}
} // namespace

TEST (UpdateCheck, InstancesThatFindACheckRunningEachGetItsAnswer)
{
    struct Case
    {
        const char* name;
        Response response;
        int status;
        const char* latestVersion;
        const char* diagnostic;
    };

    const Case cases[] = {
        { "a newer version", Response::json (R"({"linux":"1.0.2"})"), 2, "1.0.2", "" },
        { "this build's version", Response::json (R"({"linux":")" NIMBRA_VERSION R"("})"), 1, NIMBRA_VERSION, "" },
        { "no answer", Response::withStatus (404, "Not Found"), 0, "", "checkForUpdates: HTTP status 404 from URL {url}\n" },
    };

    for (const auto& c : cases)
    {
        const testing_support::FreshUserFiles freshFiles;
        LocalHttpServer server (held (c.response));
        testing::internal::CaptureStderr();

        // The first instance starts the check; the others start while it waits for the server.
        std::vector<std::unique_ptr<PluginProcessor>> instances;
        instances.push_back (processorCheckingAt (server));
        // The other instances are built only after the server has the first request, so each one
        // finds the check already running.
        const bool asked = testing_support::pumpMessagesUntil ([&] { return server.requestCount() == 1; });

        // Three more instances, four in all.
        for (int i = 1; i < 4; ++i)
            instances.push_back (processorCheckingAt (server));

        server.release();
        bool finished = true;

        for (auto& instance : instances)
            finished = finishCheck (instance->getUpdateManager()) && finished;

        const auto diagnostics = testing::internal::GetCapturedStderr();
        ASSERT_TRUE (asked && finished) << c.name;

        for (auto& instance : instances)
        {
            EXPECT_EQ ((int) instance->getUpdateStatus().getValue(), c.status) << c.name;
            EXPECT_EQ (instance->getUpdateManager().getLatestVersion(), juce::String (c.latestVersion)) << c.name;
        }

        // One request and one diagnostic for four instances: the joined instances neither ask
        // again nor print the failure again.
        EXPECT_EQ (server.requestCount(), 1) << c.name;
        EXPECT_EQ (diagnostics, juce::String (c.diagnostic).replace ("{url}", quotedUrl (server.url())).toStdString()) << c.name;
    }
}

TEST (UpdateCheck, AnInstanceClosedDuringTheCheckLeavesTheOthersTheirAnswer)
{
    const testing_support::FreshUserFiles freshFiles;
    LocalHttpServer server (held (Response::json (R"({"linux":"1.0.2"})")));

    auto first = processorCheckingAt (server);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return server.requestCount() == 1; }));
    auto second = processorCheckingAt (server);

    // first started the shared check; destroying it must return quickly without taking the answer
    // from second, which still gets status 2 from the single request.
    EXPECT_LT (millisecondsToRun ([&] { first.reset(); }), 1000.0);
    server.release();

    ASSERT_TRUE (finishCheck (second->getUpdateManager()));
    EXPECT_EQ ((int) second->getUpdateStatus().getValue(), 2);
    EXPECT_EQ (server.requestCount(), 1);

    // A check given up by its only instance is not joined: the next instance asks again.
    LocalHttpServer stalling (held (Response::json (R"({"linux":"1.0.2"})")));
    auto abandoning = processorCheckingAt (stalling);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return stalling.requestCount() == 1; }));
    abandoning.reset();

    auto later = processorCheckingAt (stalling);
    stalling.release();
    ASSERT_TRUE (finishCheck (later->getUpdateManager()));
    EXPECT_EQ ((int) later->getUpdateStatus().getValue(), 2);
    // Two requests in all: one from the abandoned check and one from later.
    EXPECT_EQ (stalling.requestCount(), 2);
}

TEST (UpdateCheck, ClosingDuringACheckReturnsWithinASecond)
{
    struct Case
    {
        const char* name;
        Response response;
    };

    const Case cases[] = { { "a server that trickles a byte every 100 ms", trickling (100) },
                           { "a server that stalls after its headers", stalled() } };

    for (const auto& c : cases)
    {
        LocalHttpServer server (c.response);
        auto manager = std::make_unique<QBUpdateManager> (nullptr);
        manager->checkForUpdates (juce::URL (server.url()));
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return server.requestCount() == 1; })) << c.name;
        juce::Thread::sleep (300); // well into the body

        // Destroying the manager must return within 1000 ms whether bytes keep arriving every 100
        // ms or none arrive at all.
        EXPECT_LT (millisecondsToRun ([&] { manager.reset(); }), 1000.0) << c.name;

        // A check still waiting on the stalled server ends by itself shortly after.
        EXPECT_TRUE (noCheckRemains()) << c.name;
    }
}

TEST (UpdateCheck, ClosingTheProcessorDuringItsCheckReturnsWithinASecond)
{
    LocalHttpServer server (trickling (100));
    // The same host swap as processorCheckingAt, inlined so the processor can be reset here.
    const auto previous = QBWebAddresses::setUpdateHost ("http://127.0.0.1:" + juce::String (server.port()));
    auto processor = std::make_unique<PluginProcessor>();
    QBWebAddresses::setUpdateHost (previous);

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return server.requestCount() == 1; }));
    juce::Thread::sleep (300);

    // Closing ends the processor's other background work too (the editor's preparation may be
    // decoding a picture), which a sanitizer build makes several times slower.
    EXPECT_LT (millisecondsToRun ([&] { processor.reset(); }), 1000.0 * testing_support::sanitizerSlowdown);
    EXPECT_TRUE (noCheckRemains());
}

TEST (UpdateCheck, TheProcessorChecksItsUpdateHostAndSharesTheStatus)
{
    LocalHttpServer server (Response::json (R"({"linux":"1.0.2"})"));
    // The settings file under QBProcessor::location is deleted first so the key starts absent, and
    // again at the end so no state is left behind.
    const auto settingsFile = QBProcessor::location.getChildFile ("QBNimbra.settings");
    settingsFile.deleteFile();

    const auto previous = QBWebAddresses::setUpdateHost ("http://127.0.0.1:" + juce::String (server.port()));
    PluginProcessor processor;
    QBWebAddresses::setUpdateHost (previous);

    ASSERT_TRUE (finishCheck (processor.getUpdateManager()));
    EXPECT_EQ ((int) processor.getUpdateStatus().getValue(), 2);
    EXPECT_EQ (processor.getUpdateManager().getLatestVersion(), "1.0.2");
    // Checks both the in-memory store and the file's text, so the key was set true and also saved.
    EXPECT_TRUE (processor.getApplicationProperties().getCommonSettings (true)->getBoolValue ("notification_menu_show"));
    EXPECT_TRUE (settingsFile.loadFileAsString().contains ("notification_menu_show"));

    settingsFile.deleteFile();
}

//==================================================================================================
// The fetch's own bounds.

TEST (BoundedFetch, ReadingStopsAtTheDeadlineHoweverSteadyTheTrickle)
{
    // 8 bytes every 20 ms stays above the stream's 100 bytes-per-second floor, so only the
    // deadline ends the read.
    LocalHttpServer server (trickling (20, 8));
    QBBoundedFetch fetch;
    QBBoundedFetch::Limits limits;
    // A 300 ms deadline: the result must be timedOut, and the elapsed bound of 1500 ms leaves room
    // for connecting and a loaded machine.
    limits.readDeadlineMs = 300;

    QBBoundedFetch::Result result;
    // fetch runs synchronously, so the lambda returns only when the fetch has ended.
    const auto elapsed = millisecondsToRun ([&] { result = fetch.fetch (juce::URL (server.url()), limits); });

    EXPECT_EQ (result.outcome, QBBoundedFetch::Result::Outcome::timedOut);
    EXPECT_LT (elapsed, 1500.0);
}

TEST (BoundedFetch, ACancelledFetchStartsNothingMore)
{
    LocalHttpServer server (Response::json (R"({"linux":"1.0.2"})"));
    QBBoundedFetch fetch;
    fetch.cancel();

    // {} passes default Limits; cancellation alone must decide the outcome, and the server's zero
    // count shows no connection was made.
    EXPECT_EQ (fetch.fetch (juce::URL (server.url()), {}).outcome, QBBoundedFetch::Result::Outcome::cancelled);
    EXPECT_EQ (server.requestCount(), 0);
}

//==================================================================================================
// No test run reaches the network: this build checks a closed port of this machine.

TEST (UpdateHost, TheTestBuildChecksAClosedPortOfThisMachine)
{
    const juce::URL host (QBWebAddresses::defaultUpdateHost());
    // updateHost equals the default because nothing in this test has set an override.
    EXPECT_TRUE (QBWebAddresses::isLoopbackHost (host.getDomain())) << QBWebAddresses::defaultUpdateHost();
    EXPECT_EQ (QBWebAddresses::updateHost(), QBWebAddresses::defaultUpdateHost());

    // The built plug-ins carry the same host.
    for (const auto* binary : { NIMBRA_VST3_BINARY, NIMBRA_LV2_BUNDLE "/libQBNimbra.so" })
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (juce::File (binary).loadFileAsData (data)) << binary;
        const auto needle = (QBWebAddresses::defaultUpdateHost()).toStdString();
        const std::string_view bytes (static_cast<const char*> (data.getData()), data.getSize());
        EXPECT_NE (bytes.find (needle), std::string_view::npos) << binary;
    }
}
