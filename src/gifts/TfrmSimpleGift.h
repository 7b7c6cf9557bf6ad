#pragma once

// The quick-gift chooser, one for the program: a borderless popup with the
// first four quick gifts (collected at its first showing, or when the
// catalogue is handed over after it), a radio box under each and the
// quantity. "确定" sets the catalogue's quick gift and count and closes; so
// does losing the activation, without setting anything.

#include <QWidget>

#include <array>
#include <cstdint>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class TGiftInfoManager;
class TGiftQuantityBox;

class TfrmSimpleGift : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Choices = 4;

    explicit TfrmSimpleGift(TGiftInfoManager& gifts);

    // Shows the window with its top-left corner at the screen point.
    void ShowAt(const QPoint& topLeft);
    // "确定".
    void Confirm();
    // The quick gifts shown, in order; 0 where there is none.
    const std::array<int16_t, Choices>& choices() const { return m_choices; }

    std::array<QLabel*, Choices> imgGift;
    std::array<QRadioButton*, Choices> rbGift;
    TGiftQuantityBox* cbbCount;
    QPushButton* btnOK;
    QToolButton* btnClose;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void collect();

    TGiftInfoManager& m_gifts;
    QButtonGroup* m_group;
    std::array<int16_t, Choices> m_choices{};
    bool m_collected = false;
};
