#pragma once

// One tab page of the emoticon chooser: the faces of one tab, scaled once to
// 24 x 24 and painted from one prepared picture of the current screen page
// (grid and faces); hovering frames a cell, animates the face in a preview
// panel and shows its name, and a click on the previewed face chooses it.

#include "ImageList.h"
#include "TEmotionManager.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QMovie;
class QPushButton;
class TItemHintWindow;

// The face as a page draws it: the top-left square of the first frame, the
// colour of its top-left pixel made transparent, scaled to 24 x 24; a null
// image when the file is no readable picture.
QImage EmotionThumbnail(const QString& path);

class TframeEmotion : public QWidget
{
    Q_OBJECT

public:
    TframeEmotion(const QString& folder, TItemHintWindow* hint, QWidget* parent = nullptr);

    // Adds the face when its picture can be read; false when it is skipped.
    bool AddFace(const TEmotionFace& face);
    // Shows the first screen page with its label and buttons.
    void LayoutPages();

    int faceCount() const { return static_cast<int>(m_faces.size()); }
    const TEmotionFace& face(int index) const { return m_faces[index]; }
    int page() const { return m_page; }
    // The hovered cell's index, -1 for none; the previewed face: the hovered
    // index when it is a face, else -1.
    int hovered() const { return m_hovered; }
    int previewed() const { return m_hovered < faceCount() ? m_hovered : -1; }
    void ShowPage(int page);
    // No face hovered any more: its frame, preview and hint go.
    void ClearHover();

    QWidget* pnlDraw; // the drawing area
    QLabel* pnlPreview;
    QLabel* lblPages;
    QPushButton* btnPrior;
    QPushButton* btnNext;

signals:
    void chosen(const QString& file, const QString& tabCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hover(int index, const QPoint& globalPos);
    void hidePreview();
    void paintArea();
    void renderPage();

    QString m_folder;
    TItemHintWindow* m_hint;
    QList<TEmotionFace> m_faces;
    ImageList m_pictures{24, 24};
    QPixmap m_pagePicture;
    QMovie* m_movie = nullptr;
    int m_page = 0;
    int m_hovered = -1;
};
