/*
 * Keeps one ChatMovie per GIF path in a main-thread registry of weak pointers, so every pane that
 * asks for the same file shares one QMovie for as long as any pane holds it. forFile returns the
 * registered movie or makes a new one, registering it only when it is an animated GIF. The
 * destructor takes the path out of the registry. setShownBy keeps the set of holders now on screen
 * and starts, pauses or resumes the movie from that set.
 */
#include "ChatMovie.h"

#include <QHash>

namespace {

// Panes live on the main thread only.
QHash<QString, std::weak_ptr<ChatMovie>>& movies()
{
    static QHash<QString, std::weak_ptr<ChatMovie>> shared;
    return shared;
}

} // namespace

ChatMovie::ChatMovie(const QString& file) : m_file(file), m_movie(file, "gif")
{
    // CacheAll keeps the decoded frames, so later loops do not decode the file again.
    m_movie.setCacheMode(QMovie::CacheAll);
}

ChatMovie::~ChatMovie()
{
    m_movie.stop();
    movies().remove(m_file);
}

std::shared_ptr<ChatMovie> ChatMovie::forFile(const QString& file)
{
    if (std::shared_ptr<ChatMovie> known = existing(file))
        return known;
    auto movie = std::make_shared<ChatMovie>(file);
    if (!movie->m_movie.isValid() || movie->m_movie.frameCount() < 2)
        return nullptr;
    movies().insert(file, movie);
    return movie;
}

std::shared_ptr<ChatMovie> ChatMovie::existing(const QString& file)
{
    return movies().value(file).lock();
}

void ChatMovie::setShownBy(const void* holder, bool shown)
{
    if (shown)
        m_shownBy.insert(holder);
    else
        m_shownBy.remove(holder);
    // With no holder on screen the movie pauses rather than stops, so it resumes at the frame it
    // had reached.
    if (m_shownBy.isEmpty()) {
        if (m_movie.state() == QMovie::Running)
            m_movie.setPaused(true);
    } else if (m_movie.state() == QMovie::NotRunning) {
        m_movie.start();
    } else if (m_movie.state() == QMovie::Paused) {
        m_movie.setPaused(false);
    }
}
