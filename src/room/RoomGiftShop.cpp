#include "RoomGiftShop.h"

#include "RoomActions.h"
#include "RoomChat.h"
#include "RoomGifts.h"
#include "RoomUsers.h"
#include "SendGate.h"
#include "TGiftInfoManager.h"
#include "TGiftPanel.h"
#include "TfrmMyGift.h"
#include "UserRights.h"

namespace {

const QString NotOpenYet = QStringLiteral("该礼物功能暂未开放。");

} // namespace

RoomGiftShop::RoomGiftShop(TGiftPanel& panel, const TGiftInfoManager& catalogue, RoomGifts& gifts,
                           RoomUsers& users, RoomChat& chat, RoomActions& actions, QWidget* window)
    : QObject(window), m_panel(panel), m_catalogue(catalogue), m_gifts(gifts), m_users(users),
      m_chat(chat), m_actions(actions), m_window(window)
{
    if (catalogue.loaded())
        fillPanel();
    else
        connect(&catalogue, &TGiftInfoManager::catalogueLoaded, this, &RoomGiftShop::fillPanel);
    connect(&users, &RoomUsers::userLeft, &panel, &TGiftPanel::RemoveReceiver);
    connect(&users, &RoomUsers::nickNameChanged, &panel, &TGiftPanel::RenameReceiver);
    connect(&gifts, &RoomGifts::balancesChanged, &panel, &TGiftPanel::SetBalance);
    connect(&panel, &TGiftPanel::OnGiveGift, this, [this](int32_t to, int32_t gift, int32_t count) {
        m_actions.SendGift(to, gift, count, QString(), false);
    });
    // The cheque and group-gift dialogs are not built yet.
    connect(&panel, &TGiftPanel::OnGiveEventSpecial, this,
            [this] { m_chat.ChatFrameNotice(NotOpenYet); });
    connect(&panel, &TGiftPanel::OnGiveGroupGift, this,
            [this] { m_chat.ChatFrameNotice(NotOpenYet); });
    connect(&panel, &TGiftPanel::OnExchange, this, [this] {
        if (!IsVip(m_actions.MyInfo().userLevel))
            m_chat.SystemMessage(VipNotice());
        else
            m_chat.ChatFrameNotice(QStringLiteral("“积分兑换”功能暂未开放。"));
    });
    connect(&panel, &TGiftPanel::OnMyGift, this, &RoomGiftShop::ShowMyGifts);
    // A gift arriving while the window shows is in it at once.
    connect(&gifts, &RoomGifts::statisticChanged, this, [this] {
        if (m_myGifts && m_myGifts->isVisible())
            ShowMyGifts();
    });
}

void RoomGiftShop::fillPanel()
{
    m_panel.LoadGifts(m_catalogue.catalogue(), m_catalogue.Pictures());
}

void RoomGiftShop::ChooseReceiver(int32_t uid, const QString& nickName)
{
    if (uid > 0 && uid != m_users.ownId())
        m_panel.AddReceiver(uid, nickName);
}

void RoomGiftShop::ShowMyGifts()
{
    if (m_gifts.statistic().isEmpty()) {
        m_chat.ChatFrameNotice(QStringLiteral("您没有发送过礼物，也没有收到过礼物。"));
        return;
    }
    if (!m_myGifts)
        m_myGifts = new TfrmMyGift(m_window, false);
    m_myGifts->ShowStatistic(m_gifts.statistic());
    m_myGifts->show();
    m_myGifts->raise();
}
