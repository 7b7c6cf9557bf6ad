// The three composing dialogs of a room's broadcasts: what each sends, the
// length refusal with its icon and caption, the owner's check before the
// editor is read, Enter, the fonts and relaying plain text.

#include "BroadcastRules.h"
#include "MessageBoxCatcher.h"
#include "THtmlChatEdit.h"
#include "TestSupport.h"
#include "TframeFont.h"
#include "TfrmLaba.h"
#include "TfrmRoomNotice.h"
#include "TfrmSystemNotice.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One dialog with its callback recording what it sends.
struct Composer
{
    // The dialog is held through its TfrmBroadcast base so that every case can use the shared
    // btnSend and htmlchtdt members.
    std::unique_ptr<TfrmBroadcast> dialog;
    QStringList sent;
    // Only the loudspeaker's callback fills worlds. For the two notices it stays empty.
    QList<bool> worlds;
};

enum class Kind
{
    Laba,
    RoomNotice,
    SystemNotice
};

// Builds the dialog of the given kind and wires its send callback to append to the Composer's
// lists.
Composer make(Kind kind)
{
    Composer c;
    switch (kind) {
    case Kind::Laba: {
        auto* laba = new TfrmLaba(nullptr);
        laba->SetCallback([&c](const QString& text, bool world) {
            c.sent << text;
            c.worlds << world;
        });
        c.dialog.reset(laba);
        break;
    }
    case Kind::RoomNotice: {
        auto* notice = new TfrmRoomNotice(nullptr);
        notice->SetCallback([&c](const QString& text) { c.sent << text; });
        c.dialog.reset(notice);
        break;
    }
    case Kind::SystemNotice: {
        auto* notice = new TfrmSystemNotice(nullptr);
        notice->SetCallback([&c](const QString& text) { c.sent << text; });
        c.dialog.reset(notice);
        break;
    }
    }
    return c;
}

// The chat text in the font the tests give every dialog.
QString chatText(const QString& content)
{
    // This is the style that SetFontText("宋体,10,0,0,0,0") produces: 10pt, not bold, black.
    return QStringLiteral("<FONT STYLE=\"font:10pt 宋体; color=#000000\">%1</FONT>").arg(content);
}

class BroadcastDialogs : public ::testing::Test
{
protected:
    // The installed files are checked once for the whole suite, and the suite stops if they are
    // missing.
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::installDist()); }
};

TEST_F(BroadcastDialogs, EachSendsItsChatTextAndRefusesOneByteOverItsLimit)
{
    struct Case
    {
        Kind kind;
        const char* caption;
        int limit;
        QMessageBox::Icon icon;
        const char* boxCaption;
        const char* sendName;
    };
    // Each row gives a dialog's title, its byte limit, the icon and caption of its refusal box,
    // and the object name of its send button.
    const Case cases[] = {
        {Kind::Laba, "小喇叭", 200, QMessageBox::Warning, "提示", "btnOK"},
        {Kind::RoomNotice, "临时公告", 800, QMessageBox::Critical, "错误", "btnOK"},
        {Kind::SystemNotice, "系统公告", 200, QMessageBox::Warning, "提示", "btnSendNotice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Composer composer = make(c.kind);
        TfrmBroadcast& dialog = *composer.dialog;
        dialog.SetFontText(QStringLiteral("宋体,10,0,0,0,0"));
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dialog.btnSend->objectName(), QString::fromLatin1(c.sendName));
        EXPECT_EQ(dialog.htmlchtdt->MaxLength, c.limit);

        // One byte too many: the box, and the text stays.
        const QString over = QString(c.limit - 1, u'a') + QChar(0x4E00);
        dialog.htmlchtdt->SetText(over);
        {
            MessageBoxCatcher boxes;
            dialog.btnSend->click();
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("您输入的字数超过最大字符限制！"));
            EXPECT_EQ(boxes.boxes[0].caption, QString::fromUtf8(c.boxCaption));
            EXPECT_EQ(boxes.boxes[0].icon, c.icon);
        }
        EXPECT_TRUE(composer.sent.isEmpty());
        // After a refusal the text is left in the editor so it can be shortened, and nothing
        // reaches the callback.
        EXPECT_EQ(dialog.htmlchtdt->toPlainText(), over);

        // Empty: nothing.
        dialog.htmlchtdt->Clear();
        dialog.btnSend->click();
        EXPECT_TRUE(composer.sent.isEmpty());

        // One word: sent, the system notice behind its header; the editor empties.
        dialog.htmlchtdt->SetText(QStringLiteral("通知"));
        dialog.btnSend->click();
        ASSERT_EQ(composer.sent.size(), 1);
        // The system notice puts SystemNoticeHeader() before the chat text. The other two send the
        // chat text as it is.
        const QString expected = c.kind == Kind::SystemNotice
                                     ? SystemNoticeHeader() + chatText(QStringLiteral("通知"))
                                     : chatText(QStringLiteral("通知"));
        EXPECT_EQ(composer.sent[0], expected);
        EXPECT_TRUE(dialog.htmlchtdt->document()->isEmpty());
        if (c.kind == Kind::Laba) {
            // The loudspeaker always sends world as false here, because its world check box is
            // hidden.
            EXPECT_EQ(composer.worlds, QList<bool>{false});
        }
    }
}

TEST_F(BroadcastDialogs, TheOwnersRefusalComesBeforeReadingAndKeepsTheText)
{
    Composer composer = make(Kind::Laba);
    TfrmBroadcast& dialog = *composer.dialog;
    dialog.SetFontText(QStringLiteral("宋体,10,0,0,0,0"));
    int checks = 0;
    bool allow = false;
    // OnCheckSend is asked on each send. When it returns false the editor is not read, so the text
    // stays.
    dialog.OnCheckSend = [&] {
        ++checks;
        return allow;
    };
    dialog.htmlchtdt->SetText(QStringLiteral("留着"));
    dialog.btnSend->click();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(composer.sent.isEmpty());
    EXPECT_EQ(dialog.htmlchtdt->toPlainText(), QStringLiteral("留着"));
    allow = true;
    dialog.btnSend->click();
    EXPECT_EQ(composer.sent, QStringList{chatText(QStringLiteral("留着"))});

    // Too long is refused before the owner is asked.
    dialog.htmlchtdt->SetText(QString(201, u'a'));
    MessageBoxCatcher boxes;
    dialog.btnSend->click();
    EXPECT_EQ(checks, 2);
}

TEST_F(BroadcastDialogs, EnterSendsInTheLoudspeakerAndTheNoticeButNotInTheSystemNotice)
{
    for (const Kind kind : {Kind::Laba, Kind::RoomNotice, Kind::SystemNotice}) {
        Composer composer = make(kind);
        TfrmBroadcast& dialog = *composer.dialog;
        dialog.SetFontText(QStringLiteral("宋体,10,0,0,0,0"));
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.htmlchtdt->setFocus();
        QTest::keyClicks(dialog.htmlchtdt, "hello");
        QTest::keyClick(dialog.htmlchtdt, Qt::Key_Return);
        // In the system notice Enter does not send. Its font row is always shown, so it has no
        // btn2 to toggle the row.
        if (kind == Kind::SystemNotice) {
            EXPECT_TRUE(composer.sent.isEmpty());
            EXPECT_EQ(dialog.htmlchtdt->toPlainText(), QStringLiteral("hello"));
            EXPECT_TRUE(dialog.pnlFont->isVisible()) << "its font row always shows";
            EXPECT_EQ(dialog.btn2, nullptr);
        } else {
            EXPECT_EQ(composer.sent, QStringList{chatText(QStringLiteral("hello"))});
            EXPECT_FALSE(dialog.pnlFont->isVisible()) << "hidden at start";
            // btn2 shows the font row, which is hidden when these two dialogs open.
            dialog.btn2->click();
            EXPECT_TRUE(dialog.pnlFont->isVisible());
            // Too long: the editor's own refusal, and the text stays.
            dialog.htmlchtdt->SetText(QString(dialog.htmlchtdt->MaxLength + 1, u'a'));
            MessageBoxCatcher boxes;
            QTest::keyClick(dialog.htmlchtdt, Qt::Key_Return);
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("提示"));
            EXPECT_EQ(composer.sent.size(), 1);
        }
        // autoDefault is off, so Enter pressed outside the editor does not click Send.
        EXPECT_FALSE(dialog.btnSend->autoDefault()) << "Enter elsewhere presses nothing";
    }
}

TEST_F(BroadcastDialogs, TheLoudspeakerWritesAtTenPointsWhateverItsFontSays)
{
    Composer laba = make(Kind::Laba);
    // The loudspeaker hides the size box and always writes 10pt. It still keeps size 14 in
    // fontText, while the room notice uses the 14.
    laba.dialog->SetFontText(QStringLiteral("黑体,14,255,1,0,0"));
    EXPECT_TRUE(laba.dialog->frmFont->cmbFontSize->isHidden());
    EXPECT_EQ(laba.dialog->htmlchtdt->FontStyle,
              QStringLiteral("font:bold 10pt 黑体; color=#ff0000"));
    EXPECT_EQ(laba.dialog->fontText(), QStringLiteral("黑体,14,255,1,0,0"));

    Composer notice = make(Kind::RoomNotice);
    notice.dialog->SetFontText(QStringLiteral("黑体,14,255,1,0,0"));
    EXPECT_FALSE(notice.dialog->frmFont->cmbFontSize->isHidden());
    EXPECT_EQ(notice.dialog->htmlchtdt->FontStyle,
              QStringLiteral("font:bold 14pt 黑体; color=#ff0000"));
}

TEST_F(BroadcastDialogs, AFontChangeIsAnnouncedOnlyWhenItsTextChanged)
{
    Composer composer = make(Kind::RoomNotice);
    TfrmBroadcast& dialog = *composer.dialog;
    dialog.SetFontText(QStringLiteral("宋体,9,0,0,0,0"));
    QSignalSpy changed(&dialog, &TfrmBroadcast::fontTextChanged);
    // The italic button toggles the fifth field from 0 to 1 and announces the new font text, once.
    dialog.frmFont->btnItalic->click();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toString(), QStringLiteral("宋体,9,0,0,1,0"));
    EXPECT_EQ(dialog.fontText(), QStringLiteral("宋体,9,0,0,1,0"));
    EXPECT_TRUE(dialog.htmlchtdt->FontStyle.contains(QStringLiteral("italic")));
    // The frame reporting the font held: nothing to keep.
    emit dialog.frmFont->fontChanged(dialog.frmFont->GetFont(), dialog.fontText());
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(BroadcastDialogs, ARelayedTextIsPlainTextAndGoesAtOnce)
{
    Composer composer = make(Kind::RoomNotice);
    auto& notice = static_cast<TfrmRoomNotice&>(*composer.dialog);
    notice.SetFontText(QStringLiteral("宋体,10,0,0,0,0"));
    // Relay escapes <, > and & and sends right away, with no click and no check of the editor.
    notice.Relay(QStringLiteral("<b>&x(10002)进入房间"));
    EXPECT_EQ(composer.sent,
              QStringList{chatText(QStringLiteral("&lt;b&gt;&amp;x(10002)进入房间"))});
}

TEST_F(BroadcastDialogs, TheLoudspeakersLabelNamesTheOnePrice)
{
    Composer composer = make(Kind::Laba);
    auto& laba = static_cast<TfrmLaba&>(*composer.dialog);
    EXPECT_EQ(laba.lblaba->text(), QStringLiteral("发送小喇叭，每条将扣除2000金币"));
    EXPECT_TRUE(laba.CheckBoxLaba->isChecked());
    EXPECT_TRUE(laba.CheckBoxWorldLaba->isHidden());
    // After the label is cleared, clicking the check box writes it again from
    // LoudspeakerPriceLabel(). That is the string compared here, not the fixed text.
    laba.lblaba->setText(QString());
    laba.CheckBoxLaba->click();
    EXPECT_EQ(laba.lblaba->text(), LoudspeakerPriceLabel());
}

} // namespace
