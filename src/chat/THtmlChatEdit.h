#pragma once

// The chat input box: rich text with emoticon pictures, in one font for the
// whole content, read as a chat text straight from its document. Enter
// sends (within the length limit) when something listens to OnEnterChat and
// does nothing otherwise, Ctrl+Enter breaks the line (read as a space),
// pasted and dropped content arrives as plain text only.

#include "ChatEditorText.h"

#include <QTextEdit>

class QMenu;

class THtmlChatEdit : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr int PasteLimit = 2048;

    explicit THtmlChatEdit(QWidget* parent = nullptr);

    int MaxLength = 1000; // bytes of chat content that may be sent
    QString FontStyle = DefaultFontStyle;

    // The chat text of the content, or empty; reading empties the editor.
    QString ReadChatInfo();
    // The content alone; reading empties the editor.
    QString ReadChatText();
    // The GBK byte length of the content reading would give now.
    int ChatTextLength() const;

    void InsertImage(const QString& folder, const QString& fileName);
    void InsertHtml(const QString& html);
    void SetHtml(const QString& html);
    void SetText(const QString& text);
    // Plain text at the cursor, never read as markup.
    void InsertText(const QString& text);
    void Clear();
    void FocusEditor();
    void SetFont(bool bold, bool italic, bool underline, const QString& name, const QColor& colour,
                 int pointSize);
    void SelectAll();
    void CopySelection();
    void CutSelection();
    void PasteText();

    // The context menu as it would show now.
    QMenu* contextMenu();

signals:
    void OnEnterChat();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void applyFont();
    // Pasted or dropped text, as plain text in the editor's font.
    void insertPlain(QString text);

    QMenu* m_menu;
    QAction* m_selectAll;
    QAction* m_copy;
    QAction* m_cut;
    QAction* m_clear;
    QTextCharFormat m_font;
};
