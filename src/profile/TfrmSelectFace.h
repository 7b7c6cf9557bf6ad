#pragma once

// "选择头像": the program's one face picker. Pages of the face list drawn
// once; the hovered cell is framed; a click closes it and hands the face
// (-1 for a cell without one) to whoever showed it last. Losing activation,
// "关闭" or Escape close it.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class ImageList;
class QLabel;
class QPushButton;
class TgSkarn;

class TfrmSelectFace : public QWidget
{
    Q_OBJECT

public:
    using Receiver = std::function<void(int face)>;

    explicit TfrmSelectFace(const ImageList& faces, QWidget* parent = nullptr);

    // Shown at point for this owner only: an owner freed meanwhile is not called.
    void ShowAt(const QPoint& point, QObject* owner, Receiver onChosen);
    void ShowPage(int page);
    int page() const { return m_page; }
    int hovered() const { return m_hovered; }

    QWidget* pnlDraw;
    QLabel* lblPages;
    QPushButton* btnPrior;
    QPushButton* btnNext;
    QPushButton* btnClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void hover(int index);
    void choose();

    QPixmap m_pages; // every page, one under the other
    int m_faces;
    int m_page = 0;
    int m_hovered = -1;
    QPointer<QObject> m_owner;
    Receiver m_onChosen;
};

// The picker every dialog shares, made on first use and kept by the data module.
TfrmSelectFace& SharedFacePicker(TgSkarn& data);
