#pragma once

// The resource library: a Qt binary resource bundle ("Skarn.rcc") holding the
// pictures and pages the client shows, addressed by resource name and type as
// ":/skarn/<TYPE>/<NAME>" in upper case (names match without regard to case).
// A missing or unloadable bundle is no error: every request then yields
// nothing and tries to load the bundle again.

#include <QIODevice>
#include <QImage>
#include <QString>

#include <memory>

class ImageList;
class QMovie;

class TResDLL
{
public:
    explicit TResDLL(QString path);
    ~TResDLL();
    TResDLL(const TResDLL&) = delete;
    TResDLL& operator=(const TResDLL&) = delete;

    void EnsureLoaded();
    bool isLoaded() const { return m_loaded; }
    const QString& path() const { return m_path; }

    // The resource opened for reading, or nullptr.
    std::unique_ptr<QIODevice> GetResourceStream(const QString& name, const QString& type);
    // The resource's address for Qt's file-based readers; empty when missing.
    QString resourcePath(const QString& name, const QString& type);

    bool LoadJpeg(QImage& image, const QString& name, const QString& type);
    bool LoadBitmap(QImage& bitmap, const QString& name, const QString& type);
    void LoadImageStrip(ImageList& list, const QString& name, const QString& type);
    bool LoadGif(QMovie& gif, const QString& name, const QString& type);

private:
    bool loadImage(QImage& image, const QString& name, const QString& type, const char* format);

    QString m_path;
    bool m_loaded = false;
    bool m_ownsRegistration = false;
};
