// The room settings' rules: field rights by rank, gift speeds, the welcome's
// style text and marker, the byte budgets and the notices' HTML.

#include "RoomSettingsRules.h"
#include "Gbk.h"

#include <gtest/gtest.h>

namespace {

struct RightsCase
{
    int type;
    // For levels 100, 1060, 1080 and 1095: master, vice owners 1-2, name and
    // password, each Y or n.
    const char* rights[4];
};

class SettingsRights : public ::testing::TestWithParam<RightsCase>
{
};

TEST_P(SettingsRights, FollowTheFourRules)
{
    const int levels[] = {100, 1060, 1080, 1095};
    for (int i = 0; i < 4; ++i) {
        const RoomSettingsRights rights = RoomSettingsRightsOf(GetParam().type, levels[i]);
        std::string got;
        for (const bool right : {rights.master, rights.viceOwners12, rights.nameAndPassword})
            got += right ? 'Y' : 'n';
        EXPECT_EQ(got, GetParam().rights[i])
            << "type " << GetParam().type << ", level " << levels[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsRights,
                         ::testing::Values(RightsCase{49, {"nnY", "nnn", "nnn", "nnn"}},
                                           RightsCase{50, {"nYY", "nnn", "nnn", "nnn"}},
                                           RightsCase{100, {"nnn", "nnn", "nnn", "nnn"}},
                                           RightsCase{200, {"nnn", "nnn", "nnn", "nnn"}},
                                           RightsCase{235, {"nYY", "nnn", "nnn", "nnn"}},
                                           RightsCase{255, {"YYY", "Ynn", "Ynn", "Ynn"}}));

TEST(SettingsRights, OnlyOwnersAndTheSitesServiceOpenTheSettings)
{
    for (const int type : {49, 50, 235, 255, 0x0131})
        EXPECT_TRUE(MayEditRoomSettings(type)) << type;
    for (const int type : {1, 29, 30, 60, 70, 80, 100, 200})
        EXPECT_FALSE(MayEditRoomSettings(type)) << type;
}

TEST(GiftSpeeds, ItemsAndStoredSpeeds)
{
    const int speeds[] = {200, 100, 66, 40, 20};
    for (int item = 0; item < 5; ++item) {
        EXPECT_EQ(GiftSpeedItem(speeds[item]), item) << speeds[item];
        EXPECT_EQ(GiftSpeedOfItem(item), speeds[item]);
        EXPECT_TRUE(IsGiftSpeed(speeds[item]));
    }
    const std::pair<int, int> others[] = {{300, 0}, {68, 1}, {67, 2}, {41, 2}, {21, 3}, {0, 4}};
    for (const auto& [speed, item] : others) {
        EXPECT_EQ(GiftSpeedItem(speed), item) << speed;
        EXPECT_FALSE(IsGiftSpeed(speed)) << speed;
    }
    EXPECT_EQ(GiftSpeedOfItem(-1), 0) << "no item chosen";
}

struct StyleCase
{
    const char* text;
    const char* font;
    int shape;
    int size;
    QRgb colour;
};

class StyleTexts : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P(StyleTexts, ReadBack)
{
    const StyleCase& c = GetParam();
    const WelcomeStyle style = ReadWelcomeStyle(QString::fromUtf8(c.text));
    EXPECT_EQ(style.font, QString::fromUtf8(c.font)) << c.text;
    EXPECT_EQ(style.shape, c.shape) << c.text;
    EXPECT_EQ(style.size, c.size) << c.text;
    EXPECT_EQ(style.colour.rgb(), QColor(c.colour).rgb()) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StyleTexts,
    ::testing::Values(StyleCase{"font:bold 12pt 宋体;color:#ff0000", "宋体", 1, 12, 0xff0000},
                      StyleCase{"font:italic 18pt 黑体;color:#00ff00", "黑体", 2, 18, 0x00ff00},
                      // Nothing readable without "color:": the defaults, blue among them.
                      StyleCase{"font:bold 12pt 黑体", "宋体", 0, 9, 0x0000ff},
                      StyleCase{"font:bold 12 黑体;color:#123456", "宋体", 1, 9, 0x123456},
                      StyleCase{"font:normal 13pt 黑体;color:#000000", "黑体", 0, 9, 0x000000},
                      StyleCase{"font:normal 9pt Noto Sans CJK SC;color:#abcdef",
                                "Noto Sans CJK SC", 0, 9, 0xabcdef}));

TEST(StyleTexts, AreWrittenAsTheRoomServiceKeepsThem)
{
    WelcomeStyle style;
    style.font = QStringLiteral("宋体");
    style.shape = 1;
    style.size = 12;
    style.colour = QColor(255, 0, 0);
    const QString text = WelcomeStyleText(style);
    EXPECT_EQ(text, QStringLiteral("font:bold 12pt 宋体;color:#ff0000"));
    EXPECT_TRUE(IsWelcomeStyleText(text));
    EXPECT_EQ(ReadWelcomeStyle(text), style);
    for (const char* refused :
         {"font:bold 12pt 宋体;color:#ff0000;x:y", "font:bold 13pt 宋体;color:#ff0000",
          "font:heavy 12pt 宋体;color:#ff0000", "font:bold 12pt a\"b;color:#ff0000",
          "color:#ff0000", "font:bold 12pt 宋体;color:#ff0000\n", ""})
        EXPECT_FALSE(IsWelcomeStyleText(QString::fromUtf8(refused))) << refused;
}

TEST(Welcome, SplitsAtTheLastMarkerAndJoinsTheMemosFirstLine)
{
    const QString style = QStringLiteral("font:normal 9pt 宋体;color:#0000ff");
    // No marker: the text as it stands, no style.
    const WelcomeParts plain = SplitWelcome(QStringLiteral("欢迎光临"));
    EXPECT_EQ(plain.body, QStringLiteral("欢迎光临"));
    EXPECT_FALSE(plain.styled);

    // A typed marker stays in the body; the last one is the style's.
    const QString typed = JoinWelcome(QStringLiteral("a{style}b"), style);
    EXPECT_EQ(typed, QStringLiteral("a{style}b{style}") + style);
    const WelcomeParts back = SplitWelcome(typed);
    EXPECT_EQ(back.body, QStringLiteral("a{style}b"));
    EXPECT_EQ(back.style, style);
    EXPECT_TRUE(back.styled);

    EXPECT_EQ(JoinWelcome(QStringLiteral("<b>hi</b>\nsecond line"), style),
              QStringLiteral("&lt;b&gt;hi&lt;/b&gt;{style}") + style);
    EXPECT_EQ(JoinWelcome(QStringLiteral("first\r\nsecond"), style),
              QStringLiteral("first{style}") + style);
    EXPECT_TRUE(JoinWelcome(QStringLiteral("  \nsecond"), style).isEmpty());
    EXPECT_EQ(JoinWelcome(QStringLiteral("a\tb"), style), QStringLiteral("a b{style}") + style);
}

TEST(Welcome, AChineseBodyFitsUpToTheBudgetInBytes)
{
    const QString style = QStringLiteral("font:normal 9pt 宋体;color:#0000ff");
    const int room = WelcomeBudget - Gbk::byteLength(QStringLiteral("{style}") + style);
    const QString atBudget(room / 2, QChar(0x4F60)); // 你, two bytes each
    EXPECT_TRUE(FitsBudget(JoinWelcome(atBudget, style), WelcomeBudget));
    EXPECT_FALSE(FitsBudget(JoinWelcome(atBudget + QChar(0x4F60), style), WelcomeBudget));
    EXPECT_TRUE(FitsBudget(QString(25, QChar(0x4F60)), RoomNameBudget));
    EXPECT_FALSE(FitsBudget(QString(26, QChar(0x4F60)), RoomNameBudget));
}

struct NoticeCase
{
    const char* html;
    bool allowed;
};

class NoticeHtml : public ::testing::TestWithParam<NoticeCase>
{
};

TEST_P(NoticeHtml, KeepsOnlyWhatTheListAllows)
{
    EXPECT_EQ(IsAllowedNoticeHtml(QString::fromUtf8(GetParam().html)), GetParam().allowed)
        << GetParam().html;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoticeHtml,
    ::testing::Values(
        NoticeCase{"文明聊天，快乐交友。", true},
        NoticeCase{"<font color=\"#ff0000\" size=3 face='宋体'>红字</font><br>", true},
        NoticeCase{"<img src=\"Dat/NoteBK.bmp\" width=20>", true},
        NoticeCase{"<marquee><b>滚动</b></marquee>", true},
        NoticeCase{"<a href=\"http://127.0.0.1:8080/\">首页</a> <a href='id:10001'>我</a>", true},
        NoticeCase{
            "<span style=\"color:#ff0000; background-color:#000; text-align:center\">x</span>",
            true},
        NoticeCase{"<table><tr><td align=center>a &amp; b</td></tr></table>", true},
        NoticeCase{"<script>alert(1)</script>", false},
        NoticeCase{"<b onclick=\"alert(1)\">x</b>", false},
        NoticeCase{"<a href=\"javascript:alert(1)\">x</a>", false},
        NoticeCase{"<img src=\"http://example.com/x.png\">", false},
        NoticeCase{"<img src=\"//example.com/x.png\">", false},
        NoticeCase{"<img src=\"file:///etc/passwd\">", false},
        NoticeCase{"<span style=\"background:url(x.png)\">x</span>", false},
        NoticeCase{"<span style=\"position:absolute\">x</span>", false},
        NoticeCase{"<span style=\"background:red\">x</span>", false},
        NoticeCase{"<iframe src=\"a.html\"></iframe>", false}, NoticeCase{"<!-- x -->", false},
        NoticeCase{"a > b", false}, NoticeCase{"<b <i>x</i>", false},
        NoticeCase{"<b title=\"x\">x</b>", false}, NoticeCase{"<font color=\"red>x</font>", false},
        // Character references hiding a scheme or "url(".
        NoticeCase{"<img src=\"http&#58;//example.com/x.png\">", false},
        NoticeCase{"<img src=\"&#47;&#47;example.com/x.png\">", false},
        NoticeCase{"<span style=\"background:u&#114;l(x)\">x</span>", false}));

} // namespace
