// The chat area's own rules: the scroll switches and the owner's check that
// comes before a typed line is read.

#include "THtmlChatEdit.h"
#include "THtmlChatView.h"
#include "TResDLL.h"
#include "TestSupport.h"
#include "TframeChatView.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Fixture that builds a fresh frame over the resource file for each test; the suite installs the
// distribution once, before any test runs.
class ChatFrame : public ::testing::Test
{
protected:
    // Runs once per suite; if the installation fails, every test in the suite fails instead of
    // running against missing files.
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::installDist()); }

    // Looks up an entry of the frame's clear popup by its exact caption and returns null when none
    // matches, which the tests check before triggering.
    QAction* clearMenuEntry(const QString& caption) const
    {
        for (QAction* action : frame.popClear->actions()) {
            if (action->text() == caption)
                return action;
        }
        return nullptr;
    }

    // Declared before frame so it is constructed first, because members initialise in declaration
    // order and frame takes it in its constructor.
    TResDLL resources{TestSupport::appDir() + "Skarn.rcc"};
    TframeChatView frame{resources, {}};
};

TEST_F(ChatFrame, EachScrollCheckStopsItsOwnView)
{
    QAction* noPublic = clearMenuEntry(QStringLiteral("禁止公屏滚动"));
    QAction* noPrivate = clearMenuEntry(QStringLiteral("禁止私屏滚动"));
    ASSERT_TRUE(noPublic && noPrivate);
    noPublic->trigger();
    EXPECT_FALSE(frame.hcvPublic->EnableScroll);
    EXPECT_TRUE(frame.hcvPrivate->EnableScroll);
    noPrivate->trigger();
    noPublic->trigger();
    EXPECT_TRUE(frame.hcvPublic->EnableScroll);
    EXPECT_FALSE(frame.hcvPrivate->EnableScroll);
    // The switch stops both without touching the checks; a check then
    // changes its own view only, and the other stays stopped.
    noPrivate->trigger();
    EXPECT_TRUE(frame.hcvPrivate->EnableScroll);
    // Traced from here: both entries are back in their starting state, so unchecking the switch
    // stops both views, and the first public toggle leaves both stopped.
    frame.ckScroll->setChecked(false);
    noPublic->trigger();
    EXPECT_FALSE(frame.hcvPublic->EnableScroll);
    EXPECT_FALSE(frame.hcvPrivate->EnableScroll);
    // The public entry's second toggle restarts the public view even though the switch is still
    // off; the private view stays stopped because only its own entry changes it.
    noPublic->trigger();
    EXPECT_TRUE(frame.hcvPublic->EnableScroll);
    EXPECT_FALSE(frame.hcvPrivate->EnableScroll);
}

TEST_F(ChatFrame, ALineTheRoomRefusesStaysInTheEditorUnechoed)
{
    QList<bool> asked;
    bool allowed = false;
    // Records the whisper flag of each call and answers from allowed, so the same typed line can
    // be refused and then accepted without typing it again.
    frame.OnCheckSend = [&](bool whisper) {
        asked << whisper;
        return allowed;
    };
    // A count of zero after the refusal shows that the check runs before the signal is emitted.
    QSignalSpy sent(&frame, &TframeChatView::OnSendChat);
    frame.hceChat->SetText(QStringLiteral("大家好"));
    frame.SendTyped();
    EXPECT_EQ(asked, QList<bool>{false});
    EXPECT_EQ(sent.size(), 0);
    EXPECT_FALSE(frame.hcvPrivate->toPlainText().contains(QStringLiteral("大家好")));
    EXPECT_FALSE(frame.hceChat->document()->isEmpty()) << "the text is kept";

    allowed = true;
    frame.SendTyped();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(frame.hcvPrivate->toPlainText().contains(QStringLiteral("大家好")));
    EXPECT_TRUE(frame.hceChat->document()->isEmpty());
}

} // namespace
