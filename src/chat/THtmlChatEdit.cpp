/*
 * The chat input box: a QTextEdit whose whole content carries the one format m_font, applied again
 * after each change made through its methods. SetFont builds m_font and the FontStyle text from
 * the same arguments. ReadChatInfo joins FontStyle with the content that ReadChatContent reads
 * from the document, then empties the editor. Pastes, drops and the menu's paste all go through
 * insertPlain, which strips picture placeholders and cuts the length. Enter checks the GBK length
 * against MaxLength before it emits OnEnterChat.
 */
#include "THtmlChatEdit.h"

#include "DebugLog.h"
#include "Gbk.h"
#include "LocalPictures.h"
#include "MessageBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

THtmlChatEdit::THtmlChatEdit(QWidget* parent) : QTextEdit(parent)
{
    // Rich text is not taken from the user; pictures arrive only through InsertImage and
    // InsertHtml.
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    setStyleSheet(QStringLiteral("THtmlChatEdit { background-color: #FBEFF7; }"));
    // The menu is a child of the editor and is freed with it.
    m_menu = new QMenu(this);
    m_selectAll =
        m_menu->addAction(QStringLiteral("全选(Ctrl+A)"), this, &THtmlChatEdit::SelectAll);
    m_copy = m_menu->addAction(QStringLiteral("复制(Ctrl+C)"), this, &THtmlChatEdit::CopySelection);
    m_menu->addAction(QStringLiteral("粘贴(Ctrl+V)"), this, &THtmlChatEdit::PasteText);
    m_cut = m_menu->addAction(QStringLiteral("剪切(Ctrl+X)"), this, &THtmlChatEdit::CutSelection);
    m_clear = m_menu->addAction(QStringLiteral("清除(Ctrl+Q)"), this, &THtmlChatEdit::Clear);
    SetFont(false, false, false, QStringLiteral("宋体"), Qt::black, 10);
    // This overwrites the FontStyle that SetFont just built, so the starting style text is
    // DefaultFontStyle.
    FontStyle = DefaultFontStyle;
}

QString THtmlChatEdit::ReadChatText()
{
    const QString content = ReadChatContent(*document());
    // The content is read before the editor is cleared.
    Clear();
    return content;
}

QString THtmlChatEdit::ReadChatInfo()
{
    // ReadChatText empties the editor, so a second call gives an empty content.
    const QString chatText = ChatTextOf(FontStyle, ReadChatText());
    WriteDebugLine(QStringLiteral("ReadChatInfo Result:") + chatText);
    return chatText;
}

int THtmlChatEdit::ChatTextLength() const
{
    // Measured from the same content that reading would return, in GBK bytes, the unit that
    // MaxLength counts.
    return Gbk::byteLength(ReadChatContent(*document()));
}

void THtmlChatEdit::InsertImage(const QString& folder, const QString& fileName)
{
    // Folder and file name are joined as they are, so the folder must end with its separator.
    InsertHtml(QStringLiteral("<img src=\"%1%2\">").arg(folder, fileName));
}

void THtmlChatEdit::InsertHtml(const QString& html)
{
    FocusEditor();
    textCursor().insertHtml(html);
    // Every font in the inserted markup is replaced by m_font.
    applyFont();
}

void THtmlChatEdit::SetHtml(const QString& html)
{
    setHtml(html);
    applyFont();
    // What the user adds goes after the content, as after typing it.
    moveCursor(QTextCursor::End);
}

void THtmlChatEdit::SetText(const QString& text)
{
    // setPlainText, so the text is never read as markup.
    setPlainText(text);
    applyFont();
    moveCursor(QTextCursor::End);
}

void THtmlChatEdit::InsertText(const QString& text)
{
    FocusEditor();
    insertPlain(text);
}

void THtmlChatEdit::Clear()
{
    clear();
    // clear() resets the formats; this puts the editor's font back.
    applyFont();
}

void THtmlChatEdit::FocusEditor()
{
    setFocus();
}

void THtmlChatEdit::SetFont(bool bold, bool italic, bool underline, const QString& name,
                            const QColor& colour, int pointSize)
{
    // A new format, so no property of the previous font remains.
    m_font = QTextCharFormat();
    m_font.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    m_font.setFontItalic(italic);
    m_font.setFontUnderline(underline);
    m_font.setFontFamilies({name});
    m_font.setFontPointSize(pointSize);
    m_font.setForeground(colour);
    FontStyle = FontStyleText(bold, italic, underline, name, colour, pointSize);
    applyFont();
}

void THtmlChatEdit::applyFont()
{
    // One font for the whole content, as the chat text carries one.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    // Merged, so pictures keep their image names while the text takes the font.
    all.mergeCharFormat(m_font);
    // Set, not merged: after a picture the cursor's format is the picture's,
    // and text typed or set in it would read as a picture.
    setCurrentCharFormat(m_font);
}

void THtmlChatEdit::SelectAll()
{
    // These guards make the shortcuts and menu entries do nothing when there is nothing to act on.
    if (!document()->isEmpty())
        selectAll();
}

void THtmlChatEdit::CopySelection()
{
    if (textCursor().hasSelection())
        copy();
}

void THtmlChatEdit::CutSelection()
{
    if (textCursor().hasSelection())
        cut();
}

void THtmlChatEdit::PasteText()
{
    FocusEditor();
    // Only the clipboard's text is used; pictures and markup on the clipboard never arrive.
    insertPlain(QApplication::clipboard()->text());
}

bool THtmlChatEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // Dropped data without text is refused.
    return source->hasText();
}

void THtmlChatEdit::insertFromMimeData(const QMimeData* source)
{
    // Drops and middle-click pastes: the plain text only.
    insertPlain(source->text());
}

void THtmlChatEdit::insertPlain(QString text)
{
    // Text copied from a view or this editor holds a placeholder character
    // for each picture, which no chat text may carry.
    text = text.remove(QChar::ObjectReplacementCharacter).left(PasteLimit);
    // Text that is empty after stripping, or that starts with a line break, is dropped whole.
    if (text.isEmpty() || text.startsWith(u'\r') || text.startsWith(u'\n'))
        return;
    textCursor().insertText(text);
    applyFont();
}

QVariant THtmlChatEdit::loadResource(int type, const QUrl& name)
{
    return type == QTextDocument::ImageResource ? LoadLocalPicture(name) : QVariant();
}

QMenu* THtmlChatEdit::contextMenu()
{
    // Text, not pictures alone.
    const bool hasText =
        !toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed().isEmpty();
    const bool hasSelection = textCursor().hasSelection();
    m_selectAll->setEnabled(hasText);
    m_copy->setEnabled(hasSelection);
    m_cut->setEnabled(hasSelection);
    m_clear->setEnabled(hasText);
    return m_menu;
}

void THtmlChatEdit::contextMenuEvent(QContextMenuEvent* event)
{
    contextMenu()->popup(event->globalPos());
}

void THtmlChatEdit::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (ctrl) {
            // U+2028 is a line separator that stays within the paragraph.
            textCursor().insertText(QString(QChar(0x2028))); // read as one space
            return;
        }
        // An editor whose Enter sends nothing takes Enter as nothing at all.
        if (!isSignalConnected(QMetaMethod::fromSignal(&THtmlChatEdit::OnEnterChat)))
            return;
        // Example: with MaxLength 1000, a content of 1001 bytes shows the warning and is kept. A
        // length of 0 sends nothing.
        const int length = ChatTextLength();
        if (length > MaxLength) {
            ShowMessage(this, QStringLiteral("您输入的字数超过最大字符限制！"),
                        QStringLiteral("提示"), QMessageBox::Warning);
        } else if (length > 0) {
            emit OnEnterChat();
        }
        return;
    }
    // The shortcuts go to this class's own methods, so they keep the same guards and the
    // plain-text paste. Ctrl+F is swallowed.
    if (ctrl) {
        switch (key) {
        case Qt::Key_A:
            SelectAll();
            return;
        case Qt::Key_C:
            CopySelection();
            return;
        case Qt::Key_V:
            PasteText();
            return;
        case Qt::Key_X:
            CutSelection();
            return;
        case Qt::Key_Q:
            Clear();
            return;
        case Qt::Key_F:
            return;
        default:
            break;
        }
    }
    // All other keys, and the shortcuts not listed, keep the default editing.
    QTextEdit::keyPressEvent(event);
}
