#pragma once

// The gift list of the message and world-gift dialogs: icons of 30 × 30 on
// a grid of 43 × 54, captions of 6 bytes, the selected gift drawn on light
// blue, and the hint "name,价格:N币" over a gift.

#include "GiftCatalogue.h"

#include <QListWidget>

#include <functional>

class ImageList;
class TItemHintWindow;

class TGiftIconList : public QListWidget
{
    Q_OBJECT

public:
    explicit TGiftIconList(QWidget* parent = nullptr);

    // The catalogue's entries that keep accepts, in catalogue order, each
    // with its picture at its own position in pictures. The entries stay
    // the catalogue's.
    void Fill(const GiftCatalogue& gifts, const ImageList& pictures,
              const std::function<bool(const GiftEntry&)>& keep);
    const GiftEntry* gift(int row) const;
    // The selected gift; nullptr for none.
    const GiftEntry* selectedGift() const;
    TItemHintWindow* hintWindow() const { return m_hint; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    TItemHintWindow* m_hint;
};
