#pragma once

// "盖章": the seal catalogue on five tabs by type, each seal drawn with its
// bitmap and hinted with its price and time. A plain left press on a seal
// raises OnStampSeal for the target; the dialog stays open.

#include <QDialog>

#include <array>
#include <cstdint>

class ImageList;
class QListWidget;
class QTabWidget;
class SealCatalogue;
class TItemHintWindow;
struct TSealItem;

class TfrmSeal : public QDialog
{
    Q_OBJECT

public:
    static constexpr int Tabs = 5;

    // bitmaps: the seal bitmaps, an entry's at its catalogue position.
    TfrmSeal(const SealCatalogue& seals, const ImageList& bitmaps, QWidget* parent = nullptr);

    void SetTarget(int32_t uid, const QString& nickName);
    int32_t target() const { return m_target; }
    // The seal of a tab's row.
    const TSealItem* seal(int tab, int row) const;

    QTabWidget* pcSeal;
    std::array<QListWidget*, Tabs> lvSeal{};
    TItemHintWindow* FHintWindow;

signals:
    void OnStampSeal(int32_t uid, int32_t sealKey, const QString& nickName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int32_t m_target = 0;
    QString m_nickName;
};
