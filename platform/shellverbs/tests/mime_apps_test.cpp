/*
 * Tests how applications for a MIME type are chosen from desktop entries and the user's
 * association list, and how an entry's Exec line becomes argument arrays. Each test's fixture
 * writes four desktop entries under the sandbox's xdg-data folder and one association list under
 * its xdg-config folder. Each test then builds its own MimeApps, so the lookup sees files already
 * in place. The last test calls the static splitter directly, with no fixture.
 */
#include "platform/shellverbs/mime_apps.h"

#include "platform/shellverbs/tests/verbs_fixture.h"

namespace kv::shellverbs {
namespace {
using test::WriteFile;

class MimeAppsTest : public test::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        const QString apps = root + QStringLiteral("/xdg-data/applications/");
        WriteFile(apps + "kvtest-viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Test Viewer\nExec=kv-viewer --open %F\n"
                  "MimeType=application/x-kvtest;\n");
        // The entry lies in a subfolder, so finding it by the dashed id checks that the subfolder
        // becomes part of the id.
        WriteFile(apps + "kvtest/editor.desktop",  // the id "kvtest-editor.desktop"
                  "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=\"/opt/my editor/edit\" %f\n"
                  "MimeType=application/x-kvtest;\n");
        // Its MimeType names the test type, but the Removed Associations group drops it, so it
        // must never be listed.
        WriteFile(apps + "kvtest-gone.desktop",
                  "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone %u\nMimeType=application/x-kvtest;\n");
        // Hidden=true must keep this entry out even though it claims the type.
        WriteFile(apps + "kvtest-hidden.desktop",
                  "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\nExec=h %u\n"
                  "MimeType=application/x-kvtest;\n");
        WriteFile(root + "/xdg-config/mimeapps.list",
                  "[Default Applications]\napplication/x-kvtest=kvtest-editor.desktop;\n"
                  "[Removed Associations]\napplication/x-kvtest=kvtest-gone.desktop;\n");
    }
};

TEST_F(MimeAppsTest, DefaultFirstThenListedOnesWithoutRemovedOrHidden) {
    const MimeApps mimeApps;
    QStringList names;
    for (const DesktopApp& app : mimeApps.appsFor(QStringLiteral("application/x-kvtest"))) names.append(app.name);
    // The default from Default Applications comes first, then the other remaining entry; Gone and
    // Hidden are absent.
    EXPECT_EQ(names, (QStringList{"Test Editor", "Test Viewer"}));
    EXPECT_EQ(mimeApps.defaultFor(QStringLiteral("application/x-kvtest"))->id, QStringLiteral("kvtest-editor.desktop"));
    // A type that no entry claims yields no default at all rather than some fallback.
    EXPECT_FALSE(mimeApps.defaultFor(QStringLiteral("application/x-kvtest-none")));
}

TEST_F(MimeAppsTest, CommandLinesAreArgumentArrays) {
    const MimeApps mimeApps;
    // The second path holds shell syntax: as an argument array it must arrive as one literal
    // argument, never run or expanded.
    const QStringList files{QStringLiteral("/p/a b.jpg"), QStringLiteral("/p/$(rm -rf ~).jpg")};
    const auto viewer = mimeApps.find(QStringLiteral("kvtest-viewer.desktop"));
    ASSERT_TRUE(viewer);
    // %F takes every file, so one command carries both paths in order.
    EXPECT_EQ(MimeApps::commandLines(*viewer, files),
              (QList<QStringList>{{"kv-viewer", "--open", "/p/a b.jpg", "/p/$(rm -rf ~).jpg"}}));
    const auto editor = mimeApps.find(QStringLiteral("kvtest-editor.desktop"));
    ASSERT_TRUE(editor);
    // %f takes one file: one start per file.
    EXPECT_EQ(MimeApps::commandLines(*editor, files),
              (QList<QStringList>{{"/opt/my editor/edit", "/p/a b.jpg"}, {"/opt/my editor/edit", "/p/$(rm -rf ~).jpg"}}));
}

// Runs of spaces separate without empty arguments, a backslash before a quote inside quotes yields
// a plain quote, and a backslash outside quotes stays as written. An empty quoted pair is a real
// empty argument. An unclosed quote or a blank line gives no result.
TEST(MimeAppsExec, SplitsByTheDesktopEntryQuotingRules) {
    const struct {
        const char* exec;
        std::optional<QStringList> args;
    } cases[] = {
        {"app  -x   %U", QStringList{"app", "-x", "%U"}},
        {"\"/a b/app\" \"say \\\"hi\\\"\" \\$HOME", QStringList{"/a b/app", "say \"hi\"", "\\$HOME"}},
        {"\"\" x", QStringList{"", "x"}},
        {"app \"unterminated", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MimeApps::splitExec(QString::fromUtf8(c.exec)), c.args) << c.exec;
}

}  // namespace
}  // namespace kv::shellverbs
