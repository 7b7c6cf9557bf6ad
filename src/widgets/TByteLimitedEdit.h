#pragma once

// A one-line edit whose text never passes a number of GBK bytes: what is
// typed or pasted beyond it is cut off on a character boundary.

#include <QLineEdit>

class TByteLimitedEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TByteLimitedEdit(int maxBytes, QWidget* parent = nullptr);
    int maxBytes() const { return m_maxBytes; }

private:
    void keepWithinLimit();

    int m_maxBytes;
};
