#include "platform/shellverbs/paste_job.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

#include "platform/shellverbswidgets/paste_progress_dialog.h"
#include "platform/shellverbs/tests/verbs_fixture.h"
#include "platform/shellverbs/verb_prompts.h"
#include "tests/support/wait_until.h"

namespace kv::shellverbs {
namespace {
using test::Listing;
using test::ReadFile;
using test::WriteFile;

// Answers every question with `answer`, noting the thread it was asked on.
class RecordingPrompts : public VerbPrompts {
public:
    ConflictAnswer answer = ConflictAnswer::Replace;
    QList<QThread*> askedOn;
    bool confirmTrash(const QStringList&) override { return false; }
    bool confirmPermanentDelete(const QString&, const QString&) override { return false; }
    ConflictAnswer askReplace(const QString&, const QString&) override {
        askedOn.append(QThread::currentThread());
        return answer;
    }
};

class PasteJobTest : public test::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        WriteFile(path("src/a.jpg"), "new a");
        WriteFile(path("dst/a.jpg"), "old a");
    }
};

TEST_F(PasteJobTest, WorksOffTheWindowThreadAndAsksTheWindowAboutItemsInTheWay) {
    RecordingPrompts prompts;
    QList<QThread*> progressOn;
    PasteJob job({path("src/a.jpg")}, TransferMode::Copy, path("dst"));
    job.setPrompts(&prompts);
    job.setProgressHandler([&](const TransferProgress&) {
        progressOn.append(QThread::currentThread());
        return true;
    });
    job.start();
    // The question needs this thread's events: had the copy run here, it would be done already.
    EXPECT_FALSE(job.isFinished());
    ASSERT_TRUE(kv::test::WaitUntil([&] { return job.isFinished(); }));
    EXPECT_TRUE(job.report().ok()) << job.report().errors.join('\n').toStdString();
    EXPECT_EQ(ReadFile(path("dst/a.jpg")), "new a");
    EXPECT_EQ(prompts.askedOn, QList<QThread*>{QThread::currentThread()});
    ASSERT_FALSE(progressOn.isEmpty());
    EXPECT_TRUE(std::all_of(progressOn.begin(), progressOn.end(), [](QThread* t) { return t == QThread::currentThread(); }));
}

TEST_F(PasteJobTest, CountingALargeTreeShowsProgressAndCanBeCancelled) {
    for (int i = 0; i < 600; ++i) WriteFile(path(QStringLiteral("tree/d%1/f%2.txt").arg(i % 7).arg(i)), "x");
    PasteJob job({path("tree")}, TransferMode::Copy, path("dst"));
    int counted = 0;
    job.setProgressHandler([&](const TransferProgress& p) {
        if (p.scanning) counted = p.itemsFound;
        return !p.scanning;  // cancel at the first sign of the count
    });
    job.start();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return job.isFinished(); }));
    EXPECT_TRUE(job.report().cancelled);
    EXPECT_GT(counted, 0);
    EXPECT_EQ(Listing(path("dst")), QStringList{QStringLiteral("a.jpg")});
}

TEST_F(PasteJobTest, AJobDestroyedWhileAQuestionIsOpenStopsWithoutReplacing) {
    RecordingPrompts prompts;
    auto job = std::make_unique<PasteJob>(QStringList{path("src/a.jpg")}, TransferMode::Move, path("dst"));
    job->setPrompts(&prompts);
    job->start();
    job.reset();  // the question is never answered
    // The work ends on its own; give it the time to and check it touched nothing.
    kv::test::WaitUntil([] { return false; }, 300);
    EXPECT_EQ(ReadFile(path("dst/a.jpg")), "old a");
    EXPECT_EQ(ReadFile(path("src/a.jpg")), "new a");
    EXPECT_TRUE(prompts.askedOn.isEmpty());
}

TEST_F(PasteJobTest, TheProgressDialogGoesWithItsOwnerWindowAndOnlyOnce) {
    auto owner = std::make_unique<QWidget>();
    owner->resize(480, 320);
    owner->show();
    {
        PasteProgressDialog progress(owner.get(), 0);
        TransferProgress step;
        step.currentFile = path("src/a.jpg");
        step.bytesTotal = 4;
        step.bytesDone = 1;
        EXPECT_TRUE(progress.update(step));
        ASSERT_TRUE(progress.dialog());
        EXPECT_EQ(progress.dialog()->parentWidget(), owner.get());
        EXPECT_EQ(progress.dialog()->objectName(), QStringLiteral("CopyProgressDialog"));
        EXPECT_TRUE(progress.dialog()->labelText().contains(QStringLiteral("a.jpg")));
        owner.reset();  // the window closes while the paste runs: its dialog goes with it
        EXPECT_EQ(progress.dialog(), nullptr);
        EXPECT_TRUE(progress.update(step));  // the paste goes on unseen
        EXPECT_EQ(progress.dialog(), nullptr);
    }  // and the dialog is not freed a second time here

    PasteProgressDialog alone(nullptr, 0);
    TransferProgress counting;
    counting.scanning = true;
    counting.itemsFound = 1024;
    EXPECT_TRUE(alone.update(counting));
    EXPECT_TRUE(alone.dialog()->labelText().contains(QStringLiteral("1024 items")));
    alone.dialog()->cancel();
    EXPECT_FALSE(alone.update(counting));
}

}  // namespace
}  // namespace kv::shellverbs
