#include "TByteLimitedEdit.h"

#include "Gbk.h"

#include <algorithm>

TByteLimitedEdit::TByteLimitedEdit(int maxBytes, QWidget* parent)
    : QLineEdit(parent), m_maxBytes(maxBytes)
{
    connect(this, &QLineEdit::textChanged, this, &TByteLimitedEdit::keepWithinLimit);
}

void TByteLimitedEdit::keepWithinLimit()
{
    if (Gbk::byteLength(text()) <= m_maxBytes)
        return;
    // What follows the cursor was there before and fitted: the text typed or
    // pasted before it is cut.
    const QString after = text().mid(cursorPosition());
    const QString before = Gbk::cutToBytes(text().left(cursorPosition()),
                                           std::max(0, m_maxBytes - Gbk::byteLength(after)));
    setText(before + Gbk::cutToBytes(after, m_maxBytes - Gbk::byteLength(before)));
    setCursorPosition(static_cast<int>(before.size()));
}
