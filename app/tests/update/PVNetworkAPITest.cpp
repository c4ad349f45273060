/*
 * Tests the update client against a local HTTPS test server provided by UpdateServerFixture. They
 * cover the version check, the raw version-string fetch in its callback and blocking forms, and
 * file downloads. The helpers checkVersion, fetchWithBlock and fetchBlocking start a request on
 * the PVNetworkAPI singleton, then spin the Qt event loop with QTest::qWaitFor until the answer
 * lands in a captured local. The server also answers from that event loop. Tests share the
 * singleton, so settings they change (TLS configuration, time-outs, download limit) stay on it.
 * Only the time-outs are put back inside the tests themselves.
 */
#include "UpdateServerFixture.h"
#include "localisation/PVLocalizedStringManager.h"
#include "log/DXLogConfig.h"
#include "support/LogCapture.h"
#include "support/PeakGrowth.h"
#include "support/SteppedTimers.h"
#include "update/DXZippingHelper.h"
#include "support/sanitizers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <string>

namespace {

// Longest time a helper pumps the event loop for an answer. When the wait runs out, the EXPECT
// records a failure and the helper returns whatever was captured so far.
constexpr int kCheckWaitMs = 20'000;

// Holds what the version-check callback delivered. calls counts invocations, so tests can require
// exactly one completion per check.
struct CheckOutcome
{
    int calls = 0;
    QString version;
    QString path;
    QString errorText;
};

// Starts the asynchronous check and waits until the callback has fired at least once. Success is a
// non-null version and path with a null errorText. Failure is the reverse.
CheckOutcome checkVersion()
{
    CheckOutcome outcome;
    PVNetworkAPI::sharedInstance().checkVersionCompleteBlock(
        [&outcome](const QString& version, const QString& path, const QString& errorText) {
            ++outcome.calls;
            outcome.version = version;
            outcome.path = path;
            outcome.errorText = errorText;
        });
    // qWaitFor processes events while polling, and that is what lets the reply be read and the
    // callback run on this thread.
    EXPECT_TRUE(QTest::qWaitFor([&outcome] { return outcome.calls > 0; }, kCheckWaitMs));
    return outcome;
}

// Reads a downloaded file whole. A file that cannot be opened yields a marker that differs from
// every body these tests serve, so the comparison fails visibly instead of matching.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

using VersionCheck = UpdateServerFixture;

// Two lines are served and only the last is used. Its version is 2.4.0. Its address loses the
// quotes, the trailing brace and the inner space, so "pel varo.zip" comes back as "pelvaro.zip".
TEST_F(VersionCheck, RequestsTheLinuxVersionFileAndParsesItsLastLine)
{
    LogCapture log;
    server.setReply(kVersionPath, TestHttpsServer::Reply::ok("1.0.0;\"https://old/x.zip\"}\n2.4.0;\"https://host/pel varo.zip\"}"));

    const CheckOutcome outcome = checkVersion();

    // Exactly one request, to the version path, proves the check neither retries nor asks for
    // anything else.
    EXPECT_EQ(server.requestedPaths(), QStringList{kVersionPath});
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.version, QStringLiteral("2.4.0"));
    EXPECT_EQ(outcome.path, QStringLiteral("https://host/pelvaro.zip"));
    // Null, not merely empty, is how the callback marks a check without error.
    EXPECT_TRUE(outcome.errorText.isNull());
    // The debug log must carry the check's header and the parsed pair, joined by a line feed
    // exactly as written here.
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "Upgrade"));
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "ver 2.4.0\npath https://host/pelvaro.zip"));
}

// An answer whose last line names no valid version says nothing about a
// newer one: the check fails and says why, instead of passing for "no newer
// version".
TEST_F(VersionCheck, AnAnswerThatNamesNoVersionIsAFailedCheck)
{
    // No answer has a usable last line. A trailing line feed, with or without a carriage return,
    // leaves the last line empty. Other answers are empty outright, lack a version field, put
    // words or markup after the number, or are binary bytes.
    const char* const answers[] = {
        "2.4.0;\"https://host/a.zip\"}\n",
        "2.4.0;https://host/a.zip\r\n",
        "",
        ";https://host/a.zip",
        "2.4.0 beta;https://host/a.zip",
        "9.0.0<b>x</b>;https://host/a.zip",
        "\x89PNG\r\n\x1a\n\xff\xfe garbage",
    };
    const QString expected = PVLocalizedText("Version answer names no version");
    // Pins the English wording of the localized message, so a change to the string table fails
    // here as well.
    EXPECT_EQ(expected, QStringLiteral("The update server's answer names no version."));
    for (const char* answer : answers) {
        // Labels every failure inside the loop with the answer that caused it.
        SCOPED_TRACE(answer);
        server.setReply(kVersionPath, TestHttpsServer::Reply::ok(answer));
        const CheckOutcome outcome = checkVersion();
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.version.isNull());
        EXPECT_TRUE(outcome.path.isNull());
        EXPECT_EQ(outcome.errorText, expected);
    }
}

// Covers HTTP error statuses and a dropped connection. Only a non-empty reason is required, not
// its wording.
TEST_F(VersionCheck, UnreachableFileGivesTheReasonInsteadOfAVersion)
{
    const struct
    {
        const char* name;
        TestHttpsServer::Reply reply;
    } cases[] = {
        {"not found", TestHttpsServer::Reply::withStatus(404, "gone")},
        {"server error", TestHttpsServer::Reply::withStatus(500, "oops")},
        {"connection reset", TestHttpsServer::Reply::connectionReset()},
    };
    for (const auto& c : cases) {
        server.setReply(kVersionPath, c.reply);
        const CheckOutcome outcome = checkVersion();
        EXPECT_EQ(outcome.calls, 1) << c.name;
        EXPECT_TRUE(outcome.version.isNull()) << c.name;
        EXPECT_TRUE(outcome.path.isNull()) << c.name;
        EXPECT_FALSE(outcome.errorText.isEmpty()) << c.name;
    }
}

// Three TLS configurations are tried in turn on the singleton. Each stays in force until the next
// setSslConfiguration call.
TEST_F(VersionCheck, ServerMustProveItsIdentityWithATrustedCertificate)
{
    server.setReply(kVersionPath, TestHttpsServer::Reply::ok("2.4.0;https://host/a.zip"));

    // The system's authorities alone do not know the test authority.
    PVNetworkAPI::sharedInstance().setSslConfiguration(QSslConfiguration::defaultConfiguration());
    // The check must fail with a reason rather than report a version from a server it cannot
    // verify.
    CheckOutcome outcome = checkVersion();
    EXPECT_TRUE(outcome.version.isNull());
    EXPECT_FALSE(outcome.errorText.isEmpty());

    // A configuration that tries to switch verification off still verifies.
    QSslConfiguration lax = QSslConfiguration::defaultConfiguration();
    lax.setPeerVerifyMode(QSslSocket::VerifyNone);
    PVNetworkAPI::sharedInstance().setSslConfiguration(lax);
    // Even with VerifyNone requested, no version comes back, so the client does not take the
    // peer-verify mode from the configuration it is given.
    outcome = checkVersion();
    EXPECT_TRUE(outcome.version.isNull());

    // The test server's own trusting configuration must make the same check succeed, which shows
    // the earlier failures came from trust alone.
    PVNetworkAPI::sharedInstance().setSslConfiguration(TestHttpsServer::trustingConfiguration());
    outcome = checkVersion();
    EXPECT_TRUE(outcome.errorText.isNull()) << outcome.errorText.toStdString();
    EXPECT_EQ(outcome.version, QStringLiteral("2.4.0"));
}

// The base address comes from the environment variable named by PVUpdateServer::kBaseEnvironment.
// An http address must fail with a reason that mentions https.
TEST_F(VersionCheck, BaseAddressThatIsNotHttpsIsRefusedWithoutARequest)
{
    server.setReply(kVersionPath, TestHttpsServer::Reply::ok("2.4.0;https://host/a.zip"));
    qputenv(PVUpdateServer::kBaseEnvironment,
            QStringLiteral("http://127.0.0.1:%1").arg(server.port()).toUtf8());
    const CheckOutcome outcome = checkVersion();
    EXPECT_TRUE(outcome.version.isNull());
    EXPECT_TRUE(outcome.errorText.contains(QStringLiteral("https"))) << outcome.errorText.toStdString();
    // Gives any stray connection time to reach the server before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(VersionCheck, AddressOfALastLineEndingInACarriageReturnIsStillHttps)
{
    // Lines are split on "\r\n". The last line ends in a bare carriage return, which must not end
    // up in the address.
    server.setReply(kVersionPath, TestHttpsServer::Reply::ok("0.9;x\r\n2.4.0;\"https://host/pelvaro.zip\"}\r"));
    const CheckOutcome outcome = checkVersion();
    EXPECT_EQ(outcome.version, QStringLiteral("2.4.0"));
    EXPECT_EQ(outcome.path, QStringLiteral("https://host/pelvaro.zip"));
}

/// What one form of the fetch answered.
struct FetchAnswer
{
    // An empty errorCode means the fetch succeeded. content is the raw body, unparsed.
    std::optional<int> errorCode;
    QString content;

    // Defaulted equality compares both members, so one EXPECT_EQ checks that the two fetch forms
    // agree.
    bool operator==(const FetchAnswer&) const = default;
};

// Lets gtest print a FetchAnswer in failure messages, for example {error none, "…"}.
void PrintTo(const FetchAnswer& answer, std::ostream* out)
{
    *out << "{error " << (answer.errorCode ? std::to_string(*answer.errorCode) : "none") << ", \""
         << answer.content.toStdString() << "\"}";
}

// When no callback arrives within kCheckWaitMs, the returned code -12345 makes the answer differ
// from the blocking form's, so the missing answer shows as a mismatch.
FetchAnswer fetchWithBlock()
{
    std::optional<FetchAnswer> answer;
    PVNetworkAPI::sharedInstance().getVersionStringWithComplete(
        [&answer](const std::optional<PVNetworkError>& error, const QString& content) {
            answer = FetchAnswer{error ? std::optional(error->code) : std::nullopt, content};
        });
    EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, kCheckWaitMs));
    return answer.value_or(FetchAnswer{-12345, {}});
}

// The blocking form reports through an out parameter. Any error it returns must carry a
// description.
FetchAnswer fetchBlocking()
{
    std::optional<PVNetworkError> error;
    const QString content = PVNetworkAPI::sharedInstance().getVersionString(&error);
    EXPECT_TRUE(!error || !error->description.isEmpty());
    return FetchAnswer{error ? std::optional(error->code) : std::nullopt, content};
}

// The fetch returns the body without parsing it. Garbled or empty bodies therefore succeed, and
// only HTTP or transport failures set an error. Each case fetches twice, once per form, and the
// answers must be equal.
TEST_F(VersionCheck, TheBlockingFetchAnswersAsTheBlockFormForEveryReply)
{
    const struct
    {
        const char* name;
        TestHttpsServer::Reply reply;
        bool fails;
    } cases[] = {
        {"a version file", TestHttpsServer::Reply::ok("1.0;a\n2.4.0;\"https://host/pel varo.zip\"}"), false},
        {"ending in a line feed", TestHttpsServer::Reply::ok("2.4.0;\"https://host/a.zip\"}\n"), false},
        {"garbled bytes", TestHttpsServer::Reply::ok("2.4.\xff\xfe;\x80\x81"), false},
        {"empty", TestHttpsServer::Reply::ok(""), false},
        {"missing", TestHttpsServer::Reply::withStatus(404, "gone"), true},
        {"server error", TestHttpsServer::Reply::withStatus(500, "oops"), true},
        {"refused mid-way", TestHttpsServer::Reply::connectionReset(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(kVersionPath, c.reply);
        const FetchAnswer blocking = fetchBlocking();
        // Checked apart from the comparison, so two forms that fail alike cannot hide a wrong
        // verdict.
        EXPECT_EQ(blocking.errorCode.has_value(), c.fails);
        EXPECT_EQ(blocking, fetchWithBlock());
    }
    // Served from the same road, with its settings: an untrusted server is
    // refused by both forms alike.
    PVNetworkAPI::sharedInstance().setSslConfiguration(QSslConfiguration::defaultConfiguration());
    server.setReply(kVersionPath, TestHttpsServer::Reply::ok("2.4.0;https://host/a.zip"));
    const FetchAnswer untrusted = fetchBlocking();
    // With the system authorities only, both forms must end in
    // kPVNetworkErrorSecureConnectionFailed.
    EXPECT_EQ(untrusted.errorCode, std::optional<int>(kPVNetworkErrorSecureConnectionFailed));
    EXPECT_EQ(untrusted, fetchWithBlock());
}

TEST_F(VersionCheck, TheBlockingFetchRefusesABaseAddressThatIsNotHttpsWithoutARequest)
{
    // The base address is set to plain http on the test server's own port. Any request would
    // therefore reach the server and show in its connection count.
    qputenv(PVUpdateServer::kBaseEnvironment, QStringLiteral("http://127.0.0.1:%1").arg(server.port()).toUtf8());
    std::optional<PVNetworkError> error;
    EXPECT_TRUE(PVNetworkAPI::sharedInstance().getVersionString(&error).isNull());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, kPVNetworkErrorInsecureAddress);
    EXPECT_EQ(fetchWithBlock().errorCode, std::optional<int>(kPVNetworkErrorInsecureAddress));
    // Both forms must refuse before connecting, so the server never sees a connection.
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(VersionCheck, TheBlockingFetchEndsWithinTheTimeOutOfTheClient)
{
    PVNetworkAPI& api = PVNetworkAPI::sharedInstance();
    const int before = api.versionTimeoutMs();
    // 300 ms is far shorter than the server's stall, so only the client's own time-out can end the
    // fetch.
    api.setVersionTimeoutMs(300);
    // The stalling reply sends its first 4 bytes and then holds the connection open.
    server.setReply(kVersionPath, TestHttpsServer::Reply::stalling("2.4.0;https://host/a.zip", 4));
    QElapsedTimer elapsed;
    elapsed.start();
    std::optional<PVNetworkError> error;
    const QString content = api.getVersionString(&error);
    // Put back before the ASSERTs, so a failed assertion cannot leave the 300 ms time-out on the
    // singleton for later tests.
    api.setVersionTimeoutMs(before);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, kPVNetworkErrorTimedOut);
    EXPECT_TRUE(content.isNull());
    // kCheckWaitMs is only a generous ceiling. What matters is that the stalled server does not
    // set the length of the fetch.
    EXPECT_LT(elapsed.elapsed(), kCheckWaitMs) << "bounded by the time-out, not by the server";
}

// A version file is one short line: an answer of megabytes is refused once
// it passes a few kilobytes, and one that never ends ends with the time-out,
// in both forms of the fetch.
TEST_F(VersionCheck, AnAnswerTooLargeOrWithoutEndFailsWithinTheTimeOut)
{
    // Largest version answer the client accepts. Exactly kMost bytes succeed and kMost + 1 fail.
    constexpr qint64 kMost = PVNetworkAPI::kMostVersionFileBytes;
    constexpr qint64 k64MiB = qint64{64} << 20;
    const struct
    {
        const char* name;
        TestHttpsServer::Reply reply;
        std::optional<int> errorCode;
    } cases[] = {
        {"64 MiB, announced", TestHttpsServer::Reply::generated(k64MiB), kPVNetworkErrorDataLengthExceedsMaximum},
        {"64 MiB, not announced", TestHttpsServer::Reply::generated(k64MiB, false),
         kPVNetworkErrorDataLengthExceedsMaximum},
        {"one byte past the most", TestHttpsServer::Reply::generated(kMost + 1, false),
         kPVNetworkErrorDataLengthExceedsMaximum},
        {"the most", TestHttpsServer::Reply::generated(kMost), std::nullopt},
        {"a byte every 50 ms without end", TestHttpsServer::Reply::trickling(50), kPVNetworkErrorTimedOut},
    };
    PVNetworkAPI& api = PVNetworkAPI::sharedInstance();
    const int before = api.versionTimeoutMs();
    // Measures peak memory growth from here on. Staying under 20 MiB (20,971,520 bytes) while 64
    // MiB answers are served means refused bodies are not buffered whole.
    const PeakGrowth peak;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(kVersionPath, c.reply);
        // Only the endless answer meets the time-out; the others end on
        // their size long before it.
        api.setVersionTimeoutMs(c.errorCode == kPVNetworkErrorTimedOut ? 1'500 : before);
        // Each case runs through both forms, the callback form first.
        for (const bool blocking : {false, true}) {
            const FetchAnswer answer = blocking ? fetchBlocking() : fetchWithBlock();
            EXPECT_EQ(answer.errorCode, c.errorCode) << (blocking ? "blocking" : "with a block");
            // Every failure leaves empty content. The one success returns all kMost bytes.
            EXPECT_EQ(answer.content.size(), c.errorCode ? 0 : kMost);
        }
    }
    // Restores the saved time-out after the loop, since the loop changes it per case.
    api.setVersionTimeoutMs(before);
#if !KINEMORA_ADDRESS_SANITIZER
    // Freed memory under the address sanitizer is held back on purpose.
    if (peak.measured()) {
        EXPECT_LT(peak.bytes(), 20L << 20);
    }
#endif
}

// The blocking fetch runs on a std::async thread while this thread keeps serving. qWaitFor polls
// the future with a zero timeout so the event loop keeps running between polls.
TEST_F(VersionCheck, TheBlockingFetchWorksFromAnotherThread)
{
    server.setReply(kVersionPath, TestHttpsServer::Reply::ok("3.1;https://host/b.zip"));
    // The server answers from this thread's event loop while the other one
    // waits.
    std::future<FetchAnswer> answer = std::async(std::launch::async, [] { return fetchBlocking(); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&answer] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kCheckWaitMs));
    // The blocking form returns the raw body, so the whole line comes back unparsed.
    EXPECT_EQ(answer.get(), (FetchAnswer{std::nullopt, QStringLiteral("3.1;https://host/b.zip")}));
    server.setReply(kVersionPath, TestHttpsServer::Reply::withStatus(404, "gone"));
    answer = std::async(std::launch::async, [] { return fetchBlocking(); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&answer] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kCheckWaitMs));
    // A 404 from a blocking fetch on another thread maps to kPVNetworkErrorBadServerResponse, the
    // same code the download tests expect.
    EXPECT_EQ(answer.get().errorCode, std::optional<int>(kPVNetworkErrorBadServerResponse));
}

TEST_F(VersionCheck, TheProgramsQuitDuringTheBlockingFetchAnswersCancelled)
{
    // The quit ends every event loop of the process: the test runs in a
    // child of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    server.setReply(kVersionPath, TestHttpsServer::Reply::stalling("2.4.0;https://host/a.zip", 4));
    // In the child, a timer asks the application to quit 100 ms into a fetch that the stalled
    // server would hold much longer. std::_Exit reports the verdict as the exit code, skipping
    // destructors and atexit handlers: 0 only for kPVNetworkErrorCancelled with null content.
    EXPECT_EXIT(
        {
            QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
            const FetchAnswer answer = fetchBlocking();
            std::_Exit(answer == FetchAnswer{kPVNetworkErrorCancelled, QString()} ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Fixture whose test server presents the identity TestHttpsServer::Identity::OtherHost instead of
// the default one.
class VersionCheckOtherHost : public UpdateServerFixture
{
  protected:
    VersionCheckOtherHost() : UpdateServerFixture(TestHttpsServer::Identity::OtherHost) {}
};

// The version check must fail with a reason against a server presenting the other-host identity.
TEST_F(VersionCheckOtherHost, CertificateOfAnotherHostFailsTheCheck)
{
    server.setReply(kVersionPath, TestHttpsServer::Reply::ok("2.4.0;https://host/a.zip"));
    const CheckOutcome outcome = checkVersion();
    EXPECT_TRUE(outcome.version.isNull());
    EXPECT_FALSE(outcome.errorText.isEmpty());
}

TEST_F(VersionCheckOtherHost, CertificateOfAnotherHostFailsTheBlockingFetchAsTheBlockForm)
{
    server.setReply(kVersionPath, TestHttpsServer::Reply::ok("2.4.0;https://host/a.zip"));
    const FetchAnswer blocking = fetchBlocking();
    EXPECT_EQ(blocking.errorCode, std::optional<int>(kPVNetworkErrorSecureConnectionFailed));
    EXPECT_EQ(blocking, fetchWithBlock());
}

// Besides the error code, the download must report no path, and filesUnderTmp must come back
// empty.
TEST_F(VersionCheckOtherHost, CertificateOfAnotherHostFailsTheDownloadLeavingNothing)
{
    server.setReply("/pelvaro.zip", TestHttpsServer::Reply::ok("zip bytes"));
    const DownloadOutcome outcome = download(server.baseAddress() + "/pelvaro.zip");
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->code, kPVNetworkErrorSecureConnectionFailed);
    EXPECT_TRUE(outcome.path.isEmpty());
    EXPECT_EQ(filesUnderTmp(), "");
}

using Download = UpdateServerFixture;

// A 300,000-byte body is served under a name without spaces. The address asks for "/files/pel varo
// .zip", and the spaces are dropped before the request is sent.
TEST_F(Download, AddressWithSpacesIsFetchedWithoutThemIntoAFreshPrivateFolder)
{
    const QByteArray body(300'000, 'z');
    server.setReply("/files/pelvaro.zip", TestHttpsServer::Reply::ok(body));

    const DownloadOutcome outcome = download(server.baseAddress() + "/files/pel varo .zip");

    EXPECT_EQ(server.requestedPaths(), QStringList{"/files/pelvaro.zip"});
    ASSERT_FALSE(outcome.error.has_value()) << outcome.error->description.toStdString();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.response.statusCode, 200);
    EXPECT_EQ(outcome.response.suggestedFilename, QStringLiteral("pelvaro.zip"));
    EXPECT_EQ(QFileInfo(outcome.path).fileName(), QStringLiteral("pelvaro.zip"));
    EXPECT_EQ(fileContent(outcome.path), body);
    // The last progress report must carry the full body size, both as completed and as total.
    EXPECT_EQ(outcome.lastCompleted, body.size());
    EXPECT_EQ(outcome.lastTotal, body.size());

    // With no folder given, the file lands in a new folder directly under tmp, named with the
    // "pelvaro-download-" prefix. The folder must have no group or other permission bits at all.
    const QFileInfo folder(QFileInfo(outcome.path).absolutePath());
    EXPECT_EQ(folder.absoluteDir().absolutePath(), QDir(tmp.path()).absolutePath());
    EXPECT_TRUE(folder.fileName().startsWith(QStringLiteral("pelvaro-download-")));
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther |
                                      QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());

    // A second download gets a folder of its own.
    const DownloadOutcome second = download(server.baseAddress() + "/files/pelvaro.zip");
    ASSERT_FALSE(second.error.has_value());
    EXPECT_NE(QFileInfo(second.path).absolutePath(), folder.absoluteFilePath());
}

// When the caller names a folder, the Content-Disposition file name is used, and an existing file
// of that name is overwritten.
TEST_F(Download, SuggestedNameReplacesAFileAlreadyInTheFolder)
{
    const QString folder = tmp.filePath(QStringLiteral("mine"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile old(folder + "/installer.zip");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old installer");
    old.close();
    server.setReply("/get", TestHttpsServer::Reply::attachment("new installer", "attachment; filename=\"installer.zip\""));

    const DownloadOutcome outcome = download(server.baseAddress() + "/get", folder);

    ASSERT_FALSE(outcome.error.has_value());
    EXPECT_EQ(outcome.path, folder + "/installer.zip");
    EXPECT_EQ(fileContent(outcome.path), QByteArray("new installer"));
    // Hidden files are listed too, so any temporary file left behind would fail this check.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"installer.zip"});
}

// A suggested name keeps only its final path component. Names that reduce to nothing usable (".",
// "..", "dir/") keep the temporary name with its "download-" prefix.
TEST_F(Download, SuggestedNameCannotLeaveTheFolder)
{
    const struct
    {
        const char* disposition;
        const char* expectedName; // empty: the temporary file keeps its name
    } cases[] = {
        {"attachment; filename=\"../escape.zip\"", "escape.zip"},
        {"attachment; filename=\"/tmp/abs.zip\"", "abs.zip"},
        {"attachment; filename=\".\"", ""},
        {"attachment; filename=\"..\"", ""},
        {"attachment; filename=\"dir/\"", ""},
    };
    int index = 0;
    for (const auto& c : cases) {
        // Each case gets its own caseN/inner folder, so the listing of the parent can prove
        // nothing was written beside inner.
        const QString folder = tmp.filePath(QStringLiteral("case%1/inner").arg(index++));
        ASSERT_TRUE(QDir().mkpath(folder));
        server.setReply("/get", TestHttpsServer::Reply::attachment("payload", c.disposition));

        const DownloadOutcome outcome = download(server.baseAddress() + "/get", folder);

        ASSERT_FALSE(outcome.error.has_value()) << c.disposition;
        EXPECT_EQ(QFileInfo(outcome.path).absolutePath(), folder) << c.disposition;
        if (*c.expectedName != '\0') {
            EXPECT_EQ(QFileInfo(outcome.path).fileName(), QString::fromLatin1(c.expectedName)) << c.disposition;
        } else {
            EXPECT_TRUE(QFileInfo(outcome.path).fileName().startsWith(QStringLiteral("download-")))
                << outcome.path.toStdString();
        }
        EXPECT_EQ(fileContent(outcome.path), QByteArray("payload"));
        // Only the inner folder holds anything.
        EXPECT_EQ(QDir(folder + "/..").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"inner"});
    }
}

// Each failure is tried with the default folder (a null QString) and with a caller's folder.
// Afterwards filesUnderTmp must report only "own", the folder made before the loop.
TEST_F(Download, FailuresEndInTheCompletionsErrorLeavingNothingBehind)
{
    const struct
    {
        const char* name;
        TestHttpsServer::Reply reply;
        int code;
    } cases[] = {
        {"not found", TestHttpsServer::Reply::withStatus(404, "gone"), kPVNetworkErrorBadServerResponse},
        {"connection reset", TestHttpsServer::Reply::connectionReset(), kPVNetworkErrorConnectionLost},
    };
    const QString ownFolder = tmp.filePath(QStringLiteral("own"));
    ASSERT_TRUE(QDir().mkpath(ownFolder));
    for (const auto& c : cases) {
        server.setReply("/pelvaro.zip", c.reply);
        for (const QString& folder : {QString(), ownFolder}) {
            const DownloadOutcome outcome = download(server.baseAddress() + "/pelvaro.zip", folder);
            EXPECT_EQ(outcome.calls, 1) << c.name;
            ASSERT_TRUE(outcome.error.has_value()) << c.name;
            EXPECT_EQ(outcome.error->code, c.code) << c.name;
            EXPECT_FALSE(outcome.error->description.isEmpty()) << c.name;
            EXPECT_TRUE(outcome.path.isEmpty()) << c.name;
            EXPECT_EQ(filesUnderTmp(), "own") << c.name;
        }
    }
}

// No download is larger than what the unpacker takes: past that the server
// is not sending an update package.
TEST_F(Download, AnAnswerPastTheLargestDownloadIsAbortedLeavingNothing)
{
    PVNetworkAPI& api = PVNetworkAPI::sharedInstance();
    // The default cap equals what DXZippingHelper unpacks at most. It is then lowered to 256 KiB
    // (262,144 bytes) so the cases stay small.
    EXPECT_EQ(api.downloadMostBytes(), DXZippingHelper::kMostUnpackedBytes);
    constexpr qint64 kMost = 256 * 1024;
    api.setDownloadMostBytes(kMost);
    const struct
    {
        const char* name;
        TestHttpsServer::Reply reply;
        bool fits;
    } cases[] = {
        {"64 MiB, announced", TestHttpsServer::Reply::generated(qint64{64} << 20), false},
        {"64 MiB, not announced", TestHttpsServer::Reply::generated(qint64{64} << 20, false), false},
        {"one byte past the most", TestHttpsServer::Reply::generated(kMost + 1, false), false},
        {"the most", TestHttpsServer::Reply::generated(kMost, false), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply("/pelvaro.zip", c.reply);
        const DownloadOutcome outcome = download(server.baseAddress() + "/pelvaro.zip");
        EXPECT_EQ(outcome.calls, 1);
        if (c.fits) {
            ASSERT_FALSE(outcome.error.has_value()) << outcome.error->description.toStdString();
            EXPECT_EQ(QFileInfo(outcome.path).size(), kMost);
            // The one download that fits is removed, so the next case's filesUnderTmp check starts
            // from an empty tmp.
            ASSERT_NO_FATAL_FAILURE(removeDownloadFolder(outcome.path));
            continue;
        }
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->code, kPVNetworkErrorDataLengthExceedsMaximum);
        // Oversized downloads end in kPVNetworkErrorDataLengthExceedsMaximum with no path and
        // nothing left under tmp.
        EXPECT_TRUE(outcome.path.isEmpty());
        EXPECT_EQ(filesUnderTmp(), "");
    }
}

// A server that sends a byte now and then, or stops after a fast start,
// keeps no download open for long: slower than the pace over one window, it
// ends with the time-out and leaves nothing; a download that keeps the pace
// completes. The windows end when the test moves the main queue's clock, so
// a loaded machine cannot stretch or shrink them: for the slow servers once
// the request is in, for the one that keeps the pace each time a window's
// share of bytes has arrived.
TEST_F(Download, ADownloadSlowerThanItsPaceEndsWithTheTimeOutLeavingNothing)
{
    PVNetworkAPI& api = PVNetworkAPI::sharedInstance();
    const PVTransferPace pace = api.downloadPace();
    EXPECT_EQ(pace.bytesPerSecond, 4096);
    EXPECT_EQ(pace.windowMs, 30'000);
    // 4096 bytes/s over a 30,000 ms window gives a share of 4096 × 30,000 / 1000 = 122,880 bytes,
    // the number the warning must name.
    const qint64 share = pace.bytesPerSecond * pace.windowMs / 1000;
    const struct
    {
        const char* name;
        TestHttpsServer::Reply reply;
        bool completes;
    } cases[] = {
        {"a byte every 20 ms", TestHttpsServer::Reply::trickling(20), false},
        // Less than two windows' share: the second window ends it at the
        // latest.
        {"a fast start, then nothing", TestHttpsServer::Reply::stalling(QByteArray(1'000'000, 'b'), 200'000),
         false},
        {"2 MiB at the server's pace", TestHttpsServer::Reply::generated(qint64{2} << 20), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SteppedTimers lets the test move the clock itself, so window ends do not depend on wall
        // time.
        SteppedTimers timers;
        server.setReply("/pelvaro.zip", c.reply);
        const qsizetype requestsBefore = server.requestedPaths().size();
        LogCapture log;
        DownloadOutcome outcome;
        qint64 atWindowStart = 0;
        api.downloadFromURL(
            server.baseAddress() + "/pelvaro.zip", {},
            [&](qint64 completed, qint64) {
                // For the download that keeps the pace, a window is closed only once a full share
                // has arrived since the last one. Every window then meets the pace: for 2 MiB
                // (2,097,152 bytes), that is about 17 windows.
                if (c.completes && completed - atWindowStart >= share) {
                    atWindowStart = completed;
                    timers.advanceMilliseconds(pace.windowMs);
                }
            },
            [&outcome](const PVDownloadResponse&, const QString& path,
                       const std::optional<PVNetworkError>& error) {
                ++outcome.calls;
                outcome.path = path;
                outcome.error = error;
            });
        if (!c.completes) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return server.requestedPaths().size() > requestsBefore; }, kWaitMs));
            // Two windows, so the fast-start case is judged on its empty second window.
            timers.advanceMilliseconds(2 * pace.windowMs);
        }
        ASSERT_TRUE(QTest::qWaitFor([&outcome] { return outcome.calls > 0; }, kWaitMs));
        EXPECT_EQ(outcome.calls, 1);
        if (c.completes) {
            ASSERT_FALSE(outcome.error.has_value()) << outcome.error->description.toStdString();
            ASSERT_NO_FATAL_FAILURE(removeDownloadFolder(outcome.path));
            continue;
        }
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->code, kPVNetworkErrorTimedOut);
        // The time-out reuses the localized "Request timed out" text as its description.
        EXPECT_EQ(outcome.error->description, PVLocalizedText("Request timed out"));
        const std::vector<DXLogEntry> entries = log.entries();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const DXLogEntry& entry) {
            return entry.level == DXLogLevelWarn && entry.text.find("less than 122880") != std::string::npos;
        }));
        EXPECT_TRUE(outcome.path.isEmpty());
        EXPECT_EQ(filesUnderTmp(), "");
    }
}

TEST_F(Download, UntrustedCertificateFailsTheDownload)
{
    // With the system authorities only, the download must fail with
    // kPVNetworkErrorSecureConnectionFailed and leave nothing under tmp.
    server.setReply("/pelvaro.zip", TestHttpsServer::Reply::ok("zip bytes"));
    PVNetworkAPI::sharedInstance().setSslConfiguration(QSslConfiguration::defaultConfiguration());
    const DownloadOutcome outcome = download(server.baseAddress() + "/pelvaro.zip");
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->code, kPVNetworkErrorSecureConnectionFailed);
    EXPECT_EQ(filesUnderTmp(), "");
}

TEST_F(Download, AddressThatIsNotHttpsIsRefusedBeforeAnyRequest)
{
    server.setReply("/pelvaro.zip", TestHttpsServer::Reply::ok("zip bytes"));
    // http and ftp are refused as insecure. A file address and text that is no address are refused
    // as bad URLs.
    const struct
    {
        QString address;
        int code;
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/pelvaro.zip").arg(server.port()), kPVNetworkErrorInsecureAddress},
        {QStringLiteral("file:///etc/passwd"), kPVNetworkErrorBadURL},
        {QStringLiteral("ftp://127.0.0.1:%1/pelvaro.zip").arg(server.port()), kPVNetworkErrorInsecureAddress},
        {QStringLiteral("not an address"), kPVNetworkErrorBadURL},
    };
    for (const auto& c : cases) {
        bool completedAtOnce = false;
        int calls = 0;
        std::optional<PVNetworkError> error;
        PVNetworkAPI::sharedInstance().downloadFromURL(
            c.address, {}, {},
            [&](const PVDownloadResponse&, const QString&, const std::optional<PVNetworkError>& e) {
                ++calls;
                error = e;
            });
        // Read right after the call returns: the completion must not have run inside
        // downloadFromURL.
        completedAtOnce = calls > 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, kWaitMs));
        EXPECT_FALSE(completedAtOnce) << "the completion runs from the event loop";
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, c.code) << c.address.toStdString();
    }
    QTest::qWait(50);
    // After all four refusals, the server must have seen no connection and tmp must be empty.
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_EQ(filesUnderTmp(), "");
}

TEST_F(Download, CancelCompletesOnceWithTheCancellationCode)
{
    // The reply sends its first 4096 bytes and then stalls, so the download stays open until it is
    // cancelled.
    server.setReply("/big.zip", TestHttpsServer::Reply::stalling(QByteArray(1'000'000, 'b'), 4096));
    DownloadOutcome outcome;
    PVNetworkAPI& api = PVNetworkAPI::sharedInstance();
    api.downloadFromURL(
        server.baseAddress() + "/big.zip", {},
        [&outcome](qint64 completed, qint64 total) {
            outcome.lastCompleted = completed;
            outcome.lastTotal = total;
        },
        [&outcome](const PVDownloadResponse&, const QString& path, const std::optional<PVNetworkError>& error) {
            ++outcome.calls;
            outcome.path = path;
            outcome.error = error;
        });
    // Progress reports are spaced out in time, so the bytes sent before the
    // stall may go unreported: the server's log shows the transfer runs.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.requestedPaths().contains("/big.zip"); }, kWaitMs));
    QTest::qWait(100);
    // Progress may report fewer bytes than were sent, but never more than the 4096 sent before the
    // stall.
    EXPECT_LE(outcome.lastCompleted, 4096);
    EXPECT_EQ(outcome.calls, 0);
    // While the transfer runs, the singleton holds a non-null download task.
    ASSERT_NE(api.downloadTask(), nullptr);

    api.cancelDownload();
    // Cancelling posts the completion instead of calling it at once.
    EXPECT_EQ(outcome.calls, 0) << "the completion runs from the event loop";
    // A second cancel before the completion has run must not add a second completion.
    api.cancelDownload();
    ASSERT_TRUE(QTest::qWaitFor([&outcome] { return outcome.calls > 0; }, kWaitMs));
    // The extra 50 ms gives any duplicate completion time to show before calls is checked.
    QTest::qWait(50);

    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->code, kPVNetworkErrorCancelled);
    // kPVNetworkErrorCancelled is pinned to the value -999.
    EXPECT_EQ(outcome.error->code, -999);
    EXPECT_TRUE(outcome.path.isEmpty());
    EXPECT_EQ(filesUnderTmp(), "");
    // The finished download leaves no task behind. That is why the final cancel has nothing to act
    // on.
    EXPECT_EQ(api.downloadTask(), nullptr);
    api.cancelDownload(); // nothing kept: nothing happens
}

// Starting a download while another is stalled ends the first with kPVNetworkErrorCancelled and no
// path. The second completes normally.
TEST_F(Download, ANewDownloadCancelsTheOneStillRunning)
{
    server.setReply("/big.zip", TestHttpsServer::Reply::stalling(QByteArray(1'000'000, 'b'), 4096));
    server.setReply("/small.deb", TestHttpsServer::Reply::ok("installer"));
    PVNetworkAPI& api = PVNetworkAPI::sharedInstance();
    DownloadOutcome first;
    DownloadOutcome second;
    // Builds a completion that records into the given outcome, so each download reports to its own
    // DownloadOutcome.
    const auto completion = [](DownloadOutcome& outcome) {
        return [&outcome](const PVDownloadResponse&, const QString& path, const std::optional<PVNetworkError>& error) {
            ++outcome.calls;
            outcome.path = path;
            outcome.error = error;
        };
    };
    api.downloadFromURL(server.baseAddress() + "/big.zip", {}, {}, completion(first));
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.requestedPaths().contains("/big.zip"); }, kWaitMs));
    api.downloadFromURL(server.baseAddress() + "/small.deb", {}, {}, completion(second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.calls > 0 && second.calls > 0; }, kWaitMs));

    ASSERT_TRUE(first.error.has_value()) << "the first one never reaches its caller as a file";
    EXPECT_EQ(first.error->code, kPVNetworkErrorCancelled);
    EXPECT_TRUE(first.path.isEmpty());
    EXPECT_FALSE(second.error.has_value());
    EXPECT_TRUE(second.path.endsWith("/small.deb"));
}

} // namespace
