// Each method of the room engine's and the socket library's interfaces sits
// in its slot.

#include "InterfaceSlots.h"
#include "IClientEngine.h"
#include "IVeltrix.h"

#include <gtest/gtest.h>

namespace {

TEST(InterfaceSlots, UnknownComesFirst)
{
    EXPECT_EQ(slotOf(&IUnknown::QueryInterface), 0u);
    EXPECT_EQ(slotOf(&IUnknown::AddRef), 1u);
    EXPECT_EQ(slotOf(&IUnknown::Release), 2u);
}

TEST(InterfaceSlots, SocketLibrary)
{
    EXPECT_EQ(slotOf(&IVeltrix::SetSink), 3u);
    EXPECT_EQ(slotOf(&IVeltrix::Reserved4), 4u);
    EXPECT_EQ(slotOf(&IVeltrix::Status1), 5u);
    EXPECT_EQ(slotOf(&IVeltrix::Status4), 8u);
    EXPECT_EQ(slotOf(&IVeltrix::Connect), 9u);
    EXPECT_EQ(slotOf(&IVeltrix::Reserved10), 10u);
    EXPECT_EQ(slotOf(&IVeltrix::Send), 11u);
    EXPECT_EQ(slotOf(&IVeltrix::Close), 12u);
    EXPECT_EQ(slotOf(&IVeltrixSink::OnConnect), 3u);
    EXPECT_EQ(slotOf(&IVeltrixSink::OnReceive), 4u);
    EXPECT_EQ(slotOf(&IVeltrixSink::OnClose), 5u);
}

TEST(InterfaceSlots, ClientEngine)
{
    EXPECT_EQ(slotOf(&IClientEngine::SetViewSink), 3u);
    EXPECT_EQ(slotOf(&IClientEngine::EnterRoom), 6u);
    EXPECT_EQ(slotOf(&IClientEngine::LeaveRoom), 7u);
    EXPECT_EQ(slotOf(&IClientEngine::Reserved12), 12u);
    EXPECT_EQ(slotOf(&IClientEngine::SendChat), 13u);
    EXPECT_EQ(slotOf(&IClientEngine::GetMyInfo), 16u);
    EXPECT_EQ(slotOf(&IClientEngine::GetUserInfo), 17u);
    EXPECT_EQ(slotOf(&IClientEngine::PunishUser), 29u);
    EXPECT_EQ(slotOf(&IClientEngine::GetRoomSettings), 33u);
    EXPECT_EQ(slotOf(&IClientEngine::SaveRoomSettings), 35u);
    EXPECT_EQ(slotOf(&IClientEngine::SetChatBan), 40u);
    EXPECT_EQ(slotOf(&IClientEngine::Shutdown), 41u);
    EXPECT_EQ(slotOf(&IClientEngine::ShakeUser), 42u);
}

TEST(InterfaceSlots, ViewSinkAndDownloadService)
{
    EXPECT_EQ(slotOf(&IClientViewSink::OnShowMessage), 3u);
    EXPECT_EQ(slotOf(&IClientViewSink::OnRoomEntered), 4u);
    EXPECT_EQ(slotOf(&IClientViewSink::OnEnterFailed), 6u);
    EXPECT_EQ(slotOf(&IClientViewSink::OnUserEnter), 10u);
    EXPECT_EQ(slotOf(&IClientViewSink::OnMicVideo), 17u);
    EXPECT_EQ(slotOf(&IClientViewSink::OnDisconnected), 20u);
    EXPECT_EQ(slotOf(&IClientViewSink::OnColourWord), 22u);
    EXPECT_EQ(slotOf(&IClientViewSink::OnGift), 24u);
    EXPECT_EQ(slotOf(&IClientViewSink::IsTopPriced), 28u);
    EXPECT_EQ(slotOf(&IClientViewSink::GetGiftUnit), 29u);
    EXPECT_EQ(slotOf(&IClientViewSink::OnTitlesReset), 30u);
    EXPECT_EQ(slotOf(&IClientViewSink::IsMasked), 31u);
    EXPECT_EQ(slotOf(&IDownLoadService::StartDownload), 4u);
    EXPECT_EQ(slotOf(&IDownLoadService::StopDownload), 5u);
}

} // namespace
