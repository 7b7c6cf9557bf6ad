#pragma once

// The message masks of the logged-in account: twelve switches, kept in the
// "MaskOff" section of the account's Config.dat, that hide kinds of room
// messages. One object for the program, reached through instance().

#include <QString>

#include <array>

class QMenu;

class TMaskOffSet
{
public:
    static constexpr int Count = 12;

    static TMaskOffSet& instance();

    void SetPath(const QString& file) { m_path = file; }
    const QString& path() const { return m_path; }
    // Reads the twelve flags (missing: false) and writes them all back at once.
    void Load();
    void Save() const;
    bool IsMasked(int index) const;
    void SetMasked(int index, bool value);
    // Fills the menu with one checkable item per flag; a click flips the flag and saves.
    void FillMenu(QMenu* menu);

    static QString key(int index);
    static QString caption(int index);

private:
    QString m_path;
    std::array<bool, Count> m_flags{};
    QMenu* m_menu = nullptr;
};
