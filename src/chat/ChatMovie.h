#pragma once

// One animated GIF of the chat panes, shared by every pane that shows it:
// it plays while at least one of its holders is on screen, pauses while
// none is, and stops (and goes) when the last holder lets it go.

#include <QMovie>
#include <QSet>

#include <memory>

class ChatMovie
{
public:
    explicit ChatMovie(const QString& file);
    ~ChatMovie();
    ChatMovie(const ChatMovie&) = delete;
    ChatMovie& operator=(const ChatMovie&) = delete;

    // The movie of an animated GIF, shared; nullptr for a still picture or
    // a file that does not read as a GIF.
    static std::shared_ptr<ChatMovie> forFile(const QString& file);
    // The movie of the file while some pane holds it; nullptr otherwise.
    static std::shared_ptr<ChatMovie> existing(const QString& file);

    QMovie& movie() { return m_movie; }
    // Whether that holder is on screen; the movie plays while any is.
    void setShownBy(const void* holder, bool shown);

private:
    QString m_file;
    QMovie m_movie;
    QSet<const void*> m_shownBy;
};
