// Which Qt Multimedia backend is chosen from the user's setting and what this machine has.
#include <gtest/gtest.h>

#include "platform/media/media_backend.h"

using kv::media::ChooseMediaBackend;

TEST(MediaBackend, ChoiceFollowsTheUserThenPlaybinThenFfmpeg) {
    const QStringList both = {"ffmpeg", "gstreamer"};
    const QStringList gstreamerOnly = {"gstreamer"};
    const QStringList ffmpegOnly = {"ffmpeg"};
    struct Case {
        const char* user;
        bool playbin;
        QStringList installed;
        bool usable;
        const char* setTo;
    };
    const Case cases[] = {
        {"", true, both, true, ""},               // GStreamer can play: Qt's own default stays
        {"", false, both, true, "ffmpeg"},        // no playbin: FFmpeg is asked for
        {"", false, ffmpegOnly, true, "ffmpeg"},
        {"", true, ffmpegOnly, true, "ffmpeg"},   // playbin, but no Qt backend over it
        {"", false, gstreamerOnly, false, ""},    // nothing can play
        {"", false, {}, false, ""},
        {"ffmpeg", true, both, true, ""},         // the user's choice is never overwritten
        {"gstreamer", true, both, true, ""},
        {"gstreamer", false, both, false, ""},    // refused rather than crashing without playbin
        {"GStreamer", true, both, false, ""},     // Qt matches names exactly and would abort
        {"nonsense", true, both, false, ""},
        {"ffmpeg", true, gstreamerOnly, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "user '" << c.user << "' playbin " << c.playbin << " installed "
                                        << c.installed.join(',').toStdString());
        const auto choice = ChooseMediaBackend(c.user, c.playbin, c.installed);
        EXPECT_EQ(choice.usable, c.usable);
        EXPECT_EQ(choice.setBackendTo, QByteArray(c.setTo));
        EXPECT_EQ(choice.reason.isEmpty(), c.usable) << choice.reason.toStdString();
    }
}
