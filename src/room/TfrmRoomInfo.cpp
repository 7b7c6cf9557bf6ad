/*
 * The room information dialog: a non-modal tab dialog where an owner edits the agent number, four
 * vice-owners, the room's name, password, gift speed and nine switches, the welcome greeting with
 * its font style, and three notices. LoadRoomInfo keeps copies of the settings and texts, fills
 * every widget through showFields, enables controls by the viewer's rights and brings the dialog
 * forward. Each per-field button builds its save from fieldBase and passes it to saveField. OK
 * collects every widget through fields and hands them, with the kept copies, to SaveRoomInfo. Both
 * paths report a refusal by switching tab and warning, and they pass an accepted result to OnSave.
 */
#include "TfrmRoomInfo.h"

#include "FontNameBox.h"
#include "MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A word-wrapped hint label owned by parent, used for the remarks under the fields.
QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A 24×12 picture filled with the colour and outlined in gray. The rectangle shrinks by one pixel
// so that the pen's outline stays inside the picture.
QPixmap swatch(const QColor& colour)
{
    QPixmap picture(24, 12);
    picture.fill(colour);
    QPainter painter(&picture);
    painter.setPen(Qt::gray);
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return picture;
}

// The colour box's items, in this order; each item carries its QColor as data, which showStyle
// looks up with findData.
const QColor BasicColours[] = {Qt::black,           QColor(128, 0, 0), QColor(0, 128, 0),
                               QColor(128, 128, 0), QColor(0, 0, 128), QColor(128, 0, 128),
                               QColor(0, 128, 128), Qt::gray,          Qt::red,
                               Qt::green,           Qt::yellow,        Qt::blue,
                               Qt::magenta,         Qt::cyan};

} // namespace

// RoomInfoTab values are used as tab indices, here and in refuse, so the order of the addTab calls
// fixes their meaning. The info tab is added first but is hidden.
TfrmRoomInfo::TfrmRoomInfo(QWidget* room) : QDialog(room)
{
    setObjectName(QStringLiteral("frmRoomInfo"));
    setWindowTitle(QStringLiteral("房间信息"));
    // Non-modal: the room window stays usable while the dialog is open.
    setModal(false);
    pcRoomManage = new QTabWidget(this);
    pcRoomManage->setObjectName(QStringLiteral("pcRoomManage"));
    pcRoomManage->setProperty("skin", QStringLiteral("tab"));
    tbInfoManage = new QWidget(pcRoomManage);
    pcRoomManage->addTab(tbInfoManage, QStringLiteral("信息管理"));
    buildActionTab();
    buildWelcomeTab();
    buildNotifyTab();
    pcRoomManage->setTabVisible(static_cast<int>(RoomInfoTab::Info), false);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    // No default button: Enter in an edit neither saves nor throws the edits away.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TfrmRoomInfo::btnOKClick);
    // Cancel only hides. The widgets keep their edits until the next LoadRoomInfo refills them.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::hide);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcRoomManage, 1);
    layout->addLayout(buttons);
    resize(520, 420);
}

void TfrmRoomInfo::buildActionTab()
{
    tbActionManage = new QWidget(pcRoomManage);
    pcRoomManage->addTab(tbActionManage, QStringLiteral("功能设置"));
    auto* grid = new QGridLayout(tbActionManage);
    // Lays out one row: caption in column 0, field in column 1, its own save button in column 2.
    const auto row = [&](int at, const QString& caption, QWidget* field, QPushButton* button) {
        grid->addWidget(new QLabel(caption, tbActionManage), at, 0);
        grid->addWidget(field, at, 1);
        grid->addWidget(button, at, 2);
    };
    // Each per-field button also has autoDefault off, so Enter in an edit does not fire a save.
    const auto button = [this](const QString& caption) {
        auto* pushed = new QPushButton(caption, tbActionManage);
        pushed->setAutoDefault(false);
        return pushed;
    };
    edtRoomMaster = new QLineEdit(tbActionManage);
    btnSetRoomOwner = button(QStringLiteral("设置代理号"));
    row(0, QStringLiteral("代理号："), edtRoomMaster, btnSetRoomOwner);
    // The agent number saves as owner slot 0; the vice-owners below use slots 1 to 4.
    connect(btnSetRoomOwner, &QPushButton::clicked, this,
            [this] { saveField(SaveOwnerField(fieldBase(), 0, edtRoomMaster->text())); });
    for (int i = 0; i < 4; ++i) {
        edtRoomOwner[i] = new QLineEdit(tbActionManage);
        edtRoomOwner[i]->setObjectName(QStringLiteral("edtRoomOwner%1").arg(i + 1));
        btnSetRoomOwnerN[i] = button(QStringLiteral("设置副室主%1").arg(i + 1));
        btnSetRoomOwnerN[i]->setObjectName(QStringLiteral("btnSetRoomOwner%1").arg(i + 1));
        row(1 + i, QStringLiteral("副室主%1：").arg(i + 1), edtRoomOwner[i], btnSetRoomOwnerN[i]);
        // Vice-owner edit i saves as slot i + 1; for example, the third edit (i = 2) saves as slot
        // 3.
        connect(btnSetRoomOwnerN[i], &QPushButton::clicked, this, [this, i] {
            saveField(SaveOwnerField(fieldBase(), i + 1, edtRoomOwner[i]->text()));
        });
    }
    // Spans columns 1–2 of row 5, between the vice-owner rows 1–4 and the name row 6.
    grid->addWidget(note(QStringLiteral("(设置0为取消副室主功能)"), tbActionManage), 5, 1, 1, 2);
    editRoomName = new QLineEdit(tbActionManage);
    btnSetRoomName = button(QStringLiteral("修改房间名"));
    row(6, QStringLiteral("房间名："), editRoomName, btnSetRoomName);
    connect(btnSetRoomName, &QPushButton::clicked, this,
            [this] { saveField(SaveNameField(fieldBase(), editRoomName->text())); });
    edtPwd = new QLineEdit(tbActionManage);
    btnSetRoomPwd = button(QStringLiteral("修改密码"));
    row(7, QStringLiteral("房间密码："), edtPwd, btnSetRoomPwd);
    connect(btnSetRoomPwd, &QPushButton::clicked, this,
            [this] { saveField(SavePasswordField(fieldBase(), edtPwd->text())); });
    grid->addWidget(note(QStringLiteral("(不填写表示没有密码)"), tbActionManage), 8, 1, 1, 2);
    cbbSpeed = new QComboBox(tbActionManage);
    cbbSpeed->addItems({QStringLiteral("慢速"), QStringLiteral("中速"), QStringLiteral("快速"),
                        QStringLiteral("超快"), QStringLiteral("特快")});
    btnSetSpeed = button(QStringLiteral("设置礼品速度"));
    row(9, QStringLiteral("礼品速度："), cbbSpeed, btnSetSpeed);
    // The speed is sent as the item's index, 0 for "慢速" through 4 for "特快".
    connect(btnSetSpeed, &QPushButton::clicked, this,
            [this] { saveField(SaveSpeedField(fieldBase(), cbbSpeed->currentIndex())); });

    auto* switches = new QGridLayout;
    // Places the switches three to a row: position 4 lands in row 1, column 1.
    const auto check = [&](QCheckBox*& box, const char* name, const QString& caption, int at) {
        box = new QCheckBox(caption, tbActionManage);
        box->setObjectName(QLatin1String(name));
        switches->addWidget(box, at / 3, at % 3);
    };
    check(chkBet, "chkBet", QStringLiteral("允许玩骰子"), 0);
    check(chkCloseRoom, "chkCloseRoom", QStringLiteral("关闭聊天室"), 1);
    check(chkFreeAddPubMic, "chkFreeAddPubMic", QStringLiteral("自由排麦"), 2);
    check(chkFreeAddPriMic, "chkFreeAddPriMic", QStringLiteral("自由上私麦"), 3);
    check(chkSendColorWord, "chkSendColorWord", QStringLiteral("允许发送彩字"), 4);
    check(chkDisableEnterInfo, "chkDisableEnterInfo", QStringLiteral("屏蔽用户进出信息"), 5);
    check(chkDisablePubChat, "chkDisablePubChat", QStringLiteral("屏蔽公聊信息"), 6);
    check(chkDisablePriChat, "chkDisablePriChat", QStringLiteral("屏蔽私聊信息"), 7);
    check(chkDisableRoomNotice, "chkDisableRoomNotice", QStringLiteral("屏蔽临时公告"), 8);
    // The switch grid spans all three columns of row 10; the stretch on row 11 keeps the rows
    // above at the top.
    grid->addLayout(switches, 10, 0, 1, 3);
    grid->setRowStretch(11, 1);
    grid->setColumnStretch(1, 1);
}

void TfrmRoomInfo::buildWelcomeTab()
{
    tbWelcomeManage = new QWidget(pcRoomManage);
    pcRoomManage->addTab(tbWelcomeManage, QStringLiteral("迎宾设置"));
    memoRoomNotify = new QPlainTextEdit(tbWelcomeManage);
    memoRoomNotify->setObjectName(QStringLiteral("memoRoomNotify"));
    // Tab moves the focus instead of typing a tab character into the greeting.
    memoRoomNotify->setTabChangesFocus(true);
    CmbWelcomeStyle = new QComboBox(tbWelcomeManage);
    FillFontNames(CmbWelcomeStyle);
    CmbWelcomeShape = new QComboBox(tbWelcomeManage);
    CmbWelcomeShape->addItems(
        {QStringLiteral("常规"), QStringLiteral("粗体"), QStringLiteral("斜体")});
    CmbWelcomeSize = new QComboBox(tbWelcomeManage);
    // Sizes are stored as text: showStyle finds a size by its text, and style reads it back with
    // toInt.
    for (const int size : WelcomeSizes)
        CmbWelcomeSize->addItem(QString::number(size));
    CmbWelcomeColor = new QComboBox(tbWelcomeManage);
    for (const QColor& colour : BasicColours)
        CmbWelcomeColor->addItem(swatch(colour), QString(), colour);
    // Fills the boxes from a default style, so they have a selection before any load.
    showStyle(WelcomeStyle());

    auto* style = new QHBoxLayout;
    // Each caption is followed by its box, all on one line under the greeting.
    for (const auto& [caption, box] : {std::pair{QStringLiteral("字体："), CmbWelcomeStyle},
                                       std::pair{QStringLiteral("字形："), CmbWelcomeShape},
                                       std::pair{QStringLiteral("大小："), CmbWelcomeSize},
                                       std::pair{QStringLiteral("颜色："), CmbWelcomeColor}}) {
        style->addWidget(new QLabel(caption, tbWelcomeManage));
        style->addWidget(box);
    }
    style->addStretch();
    auto* layout = new QVBoxLayout(tbWelcomeManage);
    layout->addWidget(
        note(QStringLiteral("房主在房间时，新进房间的用户都会收到房主的问候："), tbWelcomeManage));
    layout->addWidget(memoRoomNotify, 1);
    layout->addLayout(style);
}

void TfrmRoomInfo::buildNotifyTab()
{
    tbNotifyManage = new QWidget(pcRoomManage);
    pcRoomManage->addTab(tbNotifyManage, QStringLiteral("公告管理"));
    auto* layout = new QVBoxLayout(tbNotifyManage);
    layout->addWidget(
        note(QStringLiteral("公告设置支持htlm，您可以设置3条房间公告"), tbNotifyManage));
    // The three notice edits share the tab's height equally.
    for (int i = 0; i < 3; ++i) {
        MemoNotify[i] = new QPlainTextEdit(tbNotifyManage);
        MemoNotify[i]->setObjectName(QStringLiteral("MemoNotify%1").arg(i + 1));
        MemoNotify[i]->setTabChangesFocus(true);
        layout->addWidget(MemoNotify[i], 1);
    }
}

// The copies become the base of the OK save and the fallback for field saves. Calling this again
// on an open dialog refills it and brings it to the front on the action tab.
void TfrmRoomInfo::LoadRoomInfo(const RoomSettingsCopy& settings, const RoomTextsCopy& texts,
                                int ownType, int ownLevel)
{
    m_settings = settings;
    m_texts = texts;
    showFields(LoadRoomInfoFields(settings, texts, style()));
    const RoomSettingsRights rights = RoomSettingsRightsOf(ownType, ownLevel);
    for (QWidget* control :
         {static_cast<QWidget*>(edtRoomMaster), static_cast<QWidget*>(btnSetRoomOwner)})
        control->setEnabled(rights.master);
    // Only the first two vice-owner rows follow rights.viceOwners12; rows 3 and 4 are not switched
    // here.
    for (int i = 0; i < 2; ++i) {
        edtRoomOwner[i]->setEnabled(rights.viceOwners12);
        btnSetRoomOwnerN[i]->setEnabled(rights.viceOwners12);
    }
    for (QWidget* control :
         {static_cast<QWidget*>(editRoomName), static_cast<QWidget*>(btnSetRoomName),
          static_cast<QWidget*>(edtPwd), static_cast<QWidget*>(btnSetRoomPwd)})
        control->setEnabled(rights.nameAndPassword);
    pcRoomManage->setCurrentWidget(tbActionManage);
    show();
    raise();
    activateWindow();
}

// Writes each field into its widget; fields() reads them back in the same shape.
void TfrmRoomInfo::showFields(const RoomInfoFields& f)
{
    edtRoomMaster->setText(f.master);
    for (int i = 0; i < 4; ++i)
        edtRoomOwner[i]->setText(f.viceOwners[i]);
    editRoomName->setText(f.name);
    edtPwd->setText(f.password);
    cbbSpeed->setCurrentIndex(f.speedItem);
    chkBet->setChecked(f.bet);
    chkCloseRoom->setChecked(f.closeRoom);
    chkFreeAddPubMic->setChecked(f.freePublicMic);
    chkFreeAddPriMic->setChecked(f.freePrivateMic);
    chkSendColorWord->setChecked(f.colourWords);
    chkDisableEnterInfo->setChecked(f.disableEnterInfo);
    chkDisablePubChat->setChecked(f.disablePublicChat);
    chkDisablePriChat->setChecked(f.disablePrivateChat);
    chkDisableRoomNotice->setChecked(f.disableRoomNotice);
    memoRoomNotify->setPlainText(f.welcome);
    showStyle(f.style);
    for (int i = 0; i < 3; ++i)
        MemoNotify[i]->setPlainText(f.notices[i]);
}

RoomInfoFields TfrmRoomInfo::fields() const
{
    RoomInfoFields f;
    f.master = edtRoomMaster->text();
    for (int i = 0; i < 4; ++i)
        f.viceOwners[i] = edtRoomOwner[i]->text();
    f.name = editRoomName->text();
    f.password = edtPwd->text();
    f.speedItem = cbbSpeed->currentIndex();
    f.bet = chkBet->isChecked();
    f.closeRoom = chkCloseRoom->isChecked();
    f.freePublicMic = chkFreeAddPubMic->isChecked();
    f.freePrivateMic = chkFreeAddPriMic->isChecked();
    f.colourWords = chkSendColorWord->isChecked();
    f.disableEnterInfo = chkDisableEnterInfo->isChecked();
    f.disablePublicChat = chkDisablePubChat->isChecked();
    f.disablePrivateChat = chkDisablePriChat->isChecked();
    f.disableRoomNotice = chkDisableRoomNotice->isChecked();
    f.welcome = memoRoomNotify->toPlainText();
    f.style = style();
    for (int i = 0; i < 3; ++i)
        f.notices[i] = MemoNotify[i]->toPlainText();
    return f;
}

void TfrmRoomInfo::showStyle(const WelcomeStyle& s)
{
    ShowFontName(CmbWelcomeStyle, s.font);
    CmbWelcomeShape->setCurrentIndex(s.shape);
    // If the size is not among WelcomeSizes, findText gives -1 and the box shows no selection.
    // style() then reads the empty text as size 0.
    CmbWelcomeSize->setCurrentIndex(CmbWelcomeSize->findText(QString::number(s.size)));
    // A colour read back that the box lacks is added to it.
    int colour = CmbWelcomeColor->findData(s.colour);
    if (colour < 0) {
        CmbWelcomeColor->addItem(swatch(s.colour), QString(), s.colour);
        // The added item is last: with the fourteen basic colours it becomes index 14. It stays in
        // the box for later loads.
        colour = CmbWelcomeColor->count() - 1;
    }
    CmbWelcomeColor->setCurrentIndex(colour);
}

WelcomeStyle TfrmRoomInfo::style() const
{
    WelcomeStyle s;
    s.font = CmbWelcomeStyle->currentText();
    // With no selection (-1) the shape falls back to 0, the first item "常规".
    s.shape = std::max(0, CmbWelcomeShape->currentIndex());
    s.size = CmbWelcomeSize->currentText().toInt();
    // With no selection the data is empty and the colour read is an invalid QColor.
    s.colour = CmbWelcomeColor->currentData().value<QColor>();
    return s;
}

// Shows the tab that holds the refused input, then warns over this dialog.
void TfrmRoomInfo::refuse(const QString& text, RoomInfoTab tab)
{
    pcRoomManage->setCurrentIndex(static_cast<int>(tab));
    ShowMessage(this, text, QStringLiteral("提示"), QMessageBox::Warning);
}

void TfrmRoomInfo::btnOKClick()
{
    // Every field is checked together against the kept copies. A refusal leaves the dialog open
    // with the edits intact.
    const RoomInfoSave save = SaveRoomInfo(fields(), m_settings, m_texts);
    if (!save.refusal.isEmpty())
        return refuse(save.refusal, save.tab);
    // The dialog hides after an accepted save even when no OnSave is set.
    if (OnSave)
        OnSave(save.settings, save.settingsChanged, save.texts, save.textsChanged);
    hide();
}

// A single field's save: a refusal always points at the action tab, and a save without settings
// changes nothing. Otherwise the settings are reported as changed and the texts as unchanged. The
// texts are the live ones from CurrentTexts when it is set, else the loaded copy. The dialog stays
// open.
void TfrmRoomInfo::saveField(const RoomInfoFieldSave& save)
{
    if (!save.refusal.isEmpty())
        return refuse(save.refusal, RoomInfoTab::Action);
    if (!save.settings)
        return;
    if (OnSave)
        OnSave(*save.settings, true, CurrentTexts ? CurrentTexts() : m_texts, false);
}

// The settings a field save starts from: the live ones when CurrentSettings is set, otherwise the
// copy kept by LoadRoomInfo.
RoomSettingsCopy TfrmRoomInfo::fieldBase() const
{
    return CurrentSettings ? CurrentSettings() : m_settings;
}
