#include "platform/PVXdgOpener.h"

#include "localisation/PVLocalizedStringManager.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace PVXdgOpenerTest {

constexpr int kWaitMs = 20'000;

/// What the opener answered.
struct Answer
{
    bool opened = false;
    QString reason;
};

// Puts a stand-in "xdg-open" first on the search path, made of `body` (a
// shell script): it writes its argument count and arguments, one a line,
// into a file of the test, then runs the body.
class StandInXdgOpen : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(bin.isValid());
        record = bin.filePath("arguments");
        oldPath_ = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath_);
    }
    void TearDown() override { qputenv("PATH", oldPath_); }

    void writeStandIn(const QByteArray& body)
    {
        QFile script(bin.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(
            "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$0.tmp\"\n"
            "mv \"$0.tmp\" \"$(dirname \"$0\")/arguments\"\n" +
            body + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    /// Opens `path` and waits for the one answer (and a moment more, so
    /// that a second one would show).
    std::optional<Answer> open(PVXdgOpener& opener, const QString& path)
    {
        auto answers = std::make_shared<std::vector<Answer>>();
        opener.open(path, [answers](bool opened, const QString& reason) {
            answers->push_back({opened, reason});
        });
        EXPECT_TRUE(answers->empty()) << "answered before the event loop turned";
        if (!QTest::qWaitFor([&answers] { return !answers->empty(); }, kWaitMs)) {
            return std::nullopt;
        }
        QTest::qWait(50);
        EXPECT_EQ(answers->size(), 1u);
        return answers->front();
    }

    QStringList recordedArguments() const
    {
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir bin;
    QString record;

  private:
    QByteArray oldPath_;
};

TEST_F(StandInXdgOpen, APathWithShellCharactersArrivesAsOneUnchangedArgument)
{
    writeStandIn("exit 0");
    const QString path = bin.filePath("it's; $(touch " + bin.filePath("pwned") + ") `id` \"x\" & y.deb");
    PVXdgOpener opener;
    const std::optional<Answer> answer = open(opener, path);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->opened) << answer->reason.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QFileInfo::exists(record); }, kWaitMs));
    EXPECT_EQ(recordedArguments(), (QStringList{"1", path}));
    EXPECT_FALSE(QFileInfo::exists(bin.filePath("pwned")));
}

// What xdg-open reports within the verdict time is the answer, each failure
// with its reason in the user's language.
TEST_F(StandInXdgOpen, TheDesktopsFailureIsTheAnswerWithItsReason)
{
    struct Case
    {
        const char* name;
        QByteArray body;
        bool opened;
        QString reason;
    };
    const Case cases[] = {
        {"the desktop took it", "exit 0", true, {}},
        {"no program opens it", "exit 3", false, PVLocalizedText("No program opens packages")},
        {"no such file", "exit 2", false, PVLocalizedText("Opener finds no file")},
        {"the action failed", "exit 4", false, PVLocalizedText("Opener failed with status").arg(4)},
        {"a wrong call", "exit 1", false, PVLocalizedText("Opener failed with status").arg(1)},
        {"it was killed", "kill -TERM $$", false, PVLocalizedText("Opener ended abnormally")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeStandIn(c.body);
        PVXdgOpener opener;
        // Far past any start on a loaded machine: only the program's end
        // decides.
        opener.setVerdictMs(10 * 60'000);
        const std::optional<Answer> answer = open(opener, bin.filePath("setup.deb"));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->opened, c.opened);
        EXPECT_EQ(answer->reason, c.reason);
    }
}

// An xdg-open still running when the verdict time is up has the installer at
// work: that is the answer, and it is left to run.
TEST_F(StandInXdgOpen, AnOpenerStillRunningAtTheVerdictHasOpenedTheFile)
{
    const QString release = bin.filePath("release");
    // It also ends when the test's folder is gone: on a loaded machine the
    // test may end before the stand-in looks again, and it is not to be left
    // running.
    writeStandIn("dir=$(dirname \"$0\")\n"
                 "while [ -d \"$dir\" ] && [ ! -e \"$dir/release\" ]; do sleep 0.05; done\nexit 3");
    PVXdgOpener opener;
    opener.setVerdictMs(0);
    const std::optional<Answer> answer = open(opener, bin.filePath("setup.deb"));
    // Released before any check can stop the test: the stand-in ends.
    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->opened) << answer->reason.toStdString();
    EXPECT_TRUE(answer->reason.isEmpty());
    // It ran: its arguments arrived.
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo::exists(record); }, kWaitMs));
}

TEST(XdgOpener, AMissingProgramIsReportedWithItsReason)
{
    QTemporaryDir empty;
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(empty.path()));
    PVXdgOpener opener;
    auto answer = std::make_shared<std::optional<Answer>>();
    opener.open("/tmp/setup.deb", [answer](bool opened, const QString& reason) {
        *answer = Answer{opened, reason};
    });
    const bool answered = QTest::qWaitFor([&answer] { return answer->has_value(); }, kWaitMs);
    qputenv("PATH", oldPath);
    ASSERT_TRUE(answered);
    EXPECT_FALSE((*answer)->opened);
    EXPECT_EQ((*answer)->reason, PVLocalizedText("Opener cannot be started"));
}

} // namespace PVXdgOpenerTest
