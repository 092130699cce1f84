#include <gtest/gtest.h>

#include "flyer/maker/maker_rules.h"
#include "platform/registry/tregistry.h"

namespace {

using namespace kv::flyer;

TEST(FlyerNames, CleanedNamesGetTheProgramExtension) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("My Rivuz"), QStringLiteral("My Rivuz.exe")},
        {QStringLiteral("Holiday 2026"), QStringLiteral("Holiday 2026.exe")},
        {QStringLiteral("show.EXE"), QStringLiteral("show.EXE")},
        {QStringLiteral("show.exe.bak"), QStringLiteral("show.exe.bak.exe")},
        {QStringLiteral("\u00C9t\u00E9"), QStringLiteral("t.exe")},  // accented letters drop out
        {QStringLiteral("a/b:c*d?"), QStringLiteral("abcd.exe")},
        {QStringLiteral("x_y[1]^`-z"), QStringLiteral("x_y[1]^`-z.exe")},
        {QStringLiteral("back\\slash"), QStringLiteral("back\\slash.exe")},
    };
    for (const auto& [typed, file] : cases) {
        QString name = typed;
        CleanFileName(name);
        EXPECT_EQ(WithExeExtension(name), file) << typed.toStdString();
    }
    QString accentsOnly = QStringLiteral("\u00C9\u00C9");
    CleanFileName(accentsOnly);
    EXPECT_TRUE(accentsOnly.isEmpty());
}

TEST(FlyerChoices, SizesQualitiesAndTheAcceptedExtensions) {
    EXPECT_EQ(SizeBoundsOf(0), std::make_pair(1024, 768));
    EXPECT_EQ(SizeBoundsOf(1), std::make_pair(800, 600));
    EXPECT_EQ(SizeBoundsOf(2), std::make_pair(640, 480));
    EXPECT_EQ(SizeBoundsOf(3), std::make_pair(0, 0));
    EXPECT_EQ(QualityOf(0), 50);
    EXPECT_EQ(QualityOf(1), 70);
    EXPECT_EQ(QualityOf(2), 90);
    EXPECT_EQ(QualityOf(3), 0);

    for (const char* name : {"a.jpg", "B.JPEG", "c.Eps", "d.gif", "/x.y/e.pcd", "f.tga", "g.psd", "h.pct", "i.pcx"})
        EXPECT_FALSE(IsUnsupportedImage(QString::fromLatin1(name))) << name;
    for (const char* name : {"a.tiff", "b.ico", "", "noextension", "/dir.jpg/file", "c.jpg.txt"})
        EXPECT_TRUE(IsUnsupportedImage(QString::fromLatin1(name))) << name;
}

TEST(FlyerProgress, LongPathsKeepTheirEndAtAverageWidthSeven) {
    const QString fits(416 / 7, QLatin1Char('a'));
    EXPECT_EQ(ShortenedPath(fits, 416, 7), fits);
    const QString longer = QStringLiteral("/start") + fits;
    EXPECT_EQ(ShortenedPath(longer, 416, 7), QStringLiteral("...") + fits);
    EXPECT_EQ(ShortenedPath(longer, 276, 0).size(), 3 + 276 / 7);  // no metrics: width 7
}

TEST(FlyerLocation, ReadsTheFlyersValueWithoutCreatingTheKey) {
    const QString key = QStringLiteral("\\SOFTWARE\\Kestrova\\Common");
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    registry.DeleteKey(key);

    QString folder = QStringLiteral("unchanged");
    EXPECT_FALSE(ReadFlyersLocation(&folder));
    EXPECT_EQ(folder, QStringLiteral("unchanged"));
    EXPECT_FALSE(registry.KeyExists(key));

    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.CloseKey();
    EXPECT_TRUE(ReadFlyersLocation(&folder));
    EXPECT_TRUE(folder.isEmpty());

    ASSERT_TRUE(registry.OpenKey(key, false));
    registry.WriteString(QStringLiteral("Flyers"), QStringLiteral("/home/me/Flyers"));
    registry.CloseKey();
    EXPECT_TRUE(ReadFlyersLocation(&folder));
    EXPECT_EQ(folder, QStringLiteral("/home/me/Flyers"));
    registry.DeleteKey(key);
}

}  // namespace
