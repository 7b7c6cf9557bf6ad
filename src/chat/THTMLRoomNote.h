#pragma once

// The room note strip at the top of the room window: the note page the room
// engine sends, over a tiled background picture or a plain colour. Links in
// the note never open and there is no context menu.

#include <QTextBrowser>

class THTMLRoomNote : public QTextBrowser
{
    Q_OBJECT

public:
    explicit THTMLRoomNote(QWidget* parent = nullptr);

    // The background: the picture tiled when the path names one that loads,
    // otherwise the colour ("#RRGGBB"). Shows an empty note.
    void Init(const QString& picture, const QString& colour);
    // Replaces the whole note with the text.
    void SetNote(const QString& html);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
