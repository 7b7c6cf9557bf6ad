// The reply lists of "Reply.dat", their menus, and the dialogs that edit them.

#include "Gbk.h"
#include "MessageBoxCatcher.h"
#include "ModalAnswer.h"
#include "THtmlChatEdit.h"
#include "TReply.h"
#include "TestSupport.h"
#include "TfrmReplyEdit.h"
#include "TfrmReplyInput.h"

#include <QActionGroup>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Replies : public ::testing::Test
{
protected:
    // Installs the distribution once for the whole suite, before any test.
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::installDist()); }
    void SetUp() override
    {
        // Each test uses its own file, named after the test, and it is removed before the test
        // starts, so no test sees another's data.
        m_relative = QStringLiteral("replies/%1.dat")
                         .arg(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QFile::remove(path());
    }
    QString path() const { return TestSupport::appDir() + m_relative; }
    // The files are stored GBK-encoded, and content() decodes them the same way, so comparisons
    // are made on text.
    void write(const QString& text) { TestSupport::writeFile(m_relative, Gbk::encode(text)); }
    QString content() const { return Gbk::decode(TestSupport::readFile(m_relative)); }

    // Answers the next input dialog: waits for it to show its pictures, then
    // lets edit change it and presses "确定".
    void answerInput(QObject* context, std::function<void(TfrmReplyInput*)> edit)
    {
        // The edit function is moved into the closure so that it outlives this call. The wait lets
        // the dialog finish loading its pictures before edit changes the text.
        AnswerModal<TfrmReplyInput>(context, [edit = std::move(edit)](TfrmReplyInput* input) {
            TestSupport::waitUntil([input] { return !input->Timer1.isActive(); }, 2000);
            edit(input);
            input->btnConfirm->click();
        });
    }

    QString m_relative;
};

TEST_F(Replies, ListsFollowTheKeyNumbersOfTheirSection)
{
    write("[ShortCut]\r\n2=second\r\n10=tenth\r\n1=first\r\n[Auto]\r\n1=away\r\n");
    const TReply quick(TReply::ShortCut, path());
    // Keys sort numerically, so 10 comes after 2, and not in file order.
    EXPECT_EQ(quick.replies(), (QStringList{"first", "second", "tenth"}));
    // GetReply takes a 0-based index into that sorted list, so 1 gives "second". Out-of-range
    // indexes give an empty string.
    EXPECT_EQ(quick.GetReply(1), "second");
    EXPECT_EQ(quick.GetReply(3), "");
    EXPECT_EQ(quick.GetReply(-1), "");
    EXPECT_EQ(TReply(TReply::Auto, path()).replies(), QStringList{"away"});
}

TEST_F(Replies, SavingRewritesTheSectionFromKeyOneAndLeavesTheOtherAlone)
{
    write("[ShortCut]\r\n1=a\r\n2=b\r\n3=c\r\n[Auto]\r\n1=away\r\n");
    TReply quick(TReply::ShortCut, path());
    // The emoticon code is stored as written. Keys restart at 1, so the old 3=c disappears.
    ASSERT_TRUE(quick.SetReplies({QStringLiteral("新的\\e105")}));
    const TReply again(TReply::ShortCut, path());
    EXPECT_EQ(again.replies(), QStringList{QStringLiteral("新的\\e105")});
    EXPECT_FALSE(content().contains("3=c"));
    EXPECT_EQ(TReply(TReply::Auto, path()).replies(), QStringList{"away"});
    const QString saved = content();
    ASSERT_TRUE(quick.SetReplies(quick.replies()));
    // A second save of the same list leaves the file byte for byte the same.
    EXPECT_EQ(content(), saved) << "saving again changes nothing";
}

TEST_F(Replies, AMissingFileGivesEmptyListsAndSavingCreatesIt)
{
    TReply quick(TReply::ShortCut, path());
    EXPECT_TRUE(quick.replies().isEmpty());
    // Returns true on a missing file and creates the file.
    ASSERT_TRUE(quick.SetReplies({"hi"}));
    EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(Replies, MenusShowShortenedCaptionsAndEndWithTheEditItem)
{
    // Sixteen characters of two bytes each in GBK make 32 bytes. The 21-byte mark falls inside the
    // 11th character, which is kept whole, so the caption is 11 characters and then "...".
    const QString longReply = QStringLiteral("一二三四五六七八九十一二三四五六"); // 32 bytes
    write(QStringLiteral("[Auto]\r\n1=%1\r\n2=a&b\r\n").arg(longReply));
    const TReply replies(TReply::Auto, path());
    QMenu menu;
    replies.FillMenu(&menu, true);
    // The menu is rebuilt, not appended to, as the four items and the single group below show.
    replies.FillMenu(&menu, true); // filled again: one group, as many items
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("一二三四五六七八九十一..."))
        << "cut near 21 bytes, the character across the mark kept whole";
    EXPECT_EQ(items[1]->text(), "a&&b") << "no shortcut letter";
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), QStringLiteral("编辑回复..."));
    // The data of -1 tells the edit item apart from the reply indexes that start at 0.
    EXPECT_EQ(items[3]->data().toInt(), -1);
    EXPECT_EQ(replies.GetReply(items[0]->data().toInt()), longReply) << "sent whole";
    EXPECT_EQ(menu.findChildren<QActionGroup*>().size(), 1);

    // Radio items, of which none need be checked.
    items[0]->trigger();
    EXPECT_TRUE(items[0]->isChecked());
    items[1]->trigger();
    EXPECT_FALSE(items[0]->isChecked());
    // Triggering the checked item again unchecks it, so the group can end with nothing checked.
    items[1]->trigger();
    EXPECT_FALSE(items[1]->isChecked());

    QMenu quick;
    // With false, the items are plain entries that cannot be checked.
    TReply(TReply::Auto, path()).FillMenu(&quick, false);
    EXPECT_FALSE(quick.actions()[0]->isCheckable());
}

TEST_F(Replies, TheEditorAddsChangesAndDeletesAndSavesOnlyOnConfirm)
{
    write(QStringLiteral("[ShortCut]\r\n1=好听\\e105\r\n2=second\r\n"));
    TReply replies(TReply::ShortCut, path());
    TfrmReplyEdit editor(nullptr);
    // The editor works on its own list: adding, modifying and deleting change only the list widget
    // until the confirm button saves.
    editor.SetReplies(&replies);
    editor.show();
    QObject context;

    answerInput(&context, [](TfrmReplyInput* input) {
        EXPECT_EQ(input->windowTitle(), QStringLiteral("输入"));
        input->hceInput->insertPlainText(QStringLiteral("新来的"));
    });
    // The list starts at 2 items, so the added reply is appended as the third and selected.
    editor.btnAdd->click();
    ASSERT_EQ(editor.lvReply->count(), 3);
    EXPECT_EQ(editor.lvReply->currentRow(), 2);
    EXPECT_EQ(editor.lvReply->item(2)->text(), QStringLiteral("新来的"));

    // The emoticon shows as a picture and reads back as its code.
    editor.lvReply->setCurrentRow(0);
    QString shown;
    answerInput(&context, [&shown](TfrmReplyInput* input) {
        shown = input->hceInput->toHtml();
        input->hceInput->insertPlainText(QStringLiteral("!"));
    });
    // The input dialog shows \e105 as Emotions/5.gif, and the text typed is appended after it and
    // read back as the code.
    editor.btnModify->click();
    EXPECT_TRUE(shown.contains(QStringLiteral("Emotions/5.gif"))) << shown.toStdString();
    EXPECT_EQ(editor.lvReply->item(0)->text(), QStringLiteral("好听\\e105!"))
        << "typed at the end of the content";
    EXPECT_EQ(TReply(TReply::ShortCut, path()).replies().size(), 2) << "nothing saved yet";

    // Traced: after the delete the list is second, 新来的. Deleting row 1, the last row, then leaves
    // only "second" at row 0.
    editor.lvReply->setCurrentRow(0);
    editor.btnDelete->click();
    EXPECT_EQ(editor.lvReply->currentRow(), 0) << "the next item takes the place";
    editor.lvReply->setCurrentRow(1);
    editor.btnDelete->click();
    EXPECT_EQ(editor.lvReply->currentRow(), 0) << "the last deleted: the new last";
    ASSERT_EQ(editor.lvReply->count(), 1);

    editor.btnConfirm->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(TReply(TReply::ShortCut, path()).replies(), QStringList{"second"});
}

TEST_F(Replies, AReplyOverTwoHundredBytesIsRefusedAndTheOldOneKept)
{
    write(QStringLiteral("[ShortCut]\r\n1=old\r\n"));
    TReply replies(TReply::ShortCut, path());
    TfrmReplyEdit editor(nullptr);
    editor.SetReplies(&replies);
    editor.show();
    editor.lvReply->setCurrentRow(0);
    QObject context;
    // boxes collects every message box raised while the check runs.
    MessageBoxCatcher boxes;
    // 201 bytes: the editor's own limit would refuse Enter, "确定" reaches the check.
    answerInput(&context, [](TfrmReplyInput* input) {
        // 199 ASCII bytes plus one two-byte character make 201 bytes, one over the limit.
        input->hceInput->SetText(QString(199, u'a') + QChar(0x4E00));
    });
    editor.btnModify->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("回复限制长度为200字符，您输入的字符数超过了此长度"));
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(editor.lvReply->item(0)->text(), "old");

    answerInput(&context, [](TfrmReplyInput* input) {
        // 100 two-byte characters make exactly 200 bytes, so the limit is inclusive.
        input->hceInput->SetText(QString(100, QChar(0x4E00)));
    });
    editor.btnModify->click();
    EXPECT_EQ(editor.lvReply->item(0)->text(), QString(100, QChar(0x4E00))) << "200 bytes fit";
}

} // namespace
