/*
 * Builds the font row and keeps its state in m_font. showFont copies m_font into the controls;
 * each user change copies one control back into m_font and emits fontChanged with the font and its
 * description text. m_showing is raised while showFont runs, so the change signals fired by the
 * setters neither write back nor emit.
 */
#include "TframeFont.h"

#include "FontNameBox.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

TframeFont::TframeFont(QWidget* parent) : QFrame(parent)
{
    const auto styleButton = [this](const QString& caption) {
        auto* button = new QToolButton(this);
        button->setText(caption);
        button->setCheckable(true);
        // All three toggles share one slot, which rereads all three of them.
        connect(button, &QToolButton::toggled, this, &TframeFont::styleChanged);
        return button;
    };
    btnBold = styleButton(QStringLiteral("B"));
    btnItalic = styleButton(QStringLiteral("I"));
    btnUnderline = styleButton(QStringLiteral("U"));
    btnColor = new QToolButton(this);
    btnColor->setText(QStringLiteral("颜色"));
    connect(btnColor, &QToolButton::clicked, this, [this] {
        // The dialog starts from the current colour; a cancelled dialog returns an invalid colour
        // and leaves the font unchanged.
        const QColor chosen = QColorDialog::getColor(m_font.qcolor(), this);
        if (!chosen.isValid())
            return;
        m_font.colour = ChatFont::windowsColour(chosen);
        changed();
    });
    cmbFontName = new QComboBox(this);
    cmbFontName->setMaximumWidth(140);
    // Only names every room accepts in a line: a refused one would echo lines never sent.
    FillFontNames(cmbFontName);
    connect(cmbFontName, &QComboBox::currentIndexChanged, this, &TframeFont::nameChanged);
    cmbFontSize = new QComboBox(this);
    for (const int size : {8, 9, 10, 11, 12, 14, 16, 18})
        cmbFontSize->addItem(QString::number(size));
    connect(cmbFontSize, &QComboBox::currentIndexChanged, this, &TframeFont::sizeChanged);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (QWidget* control : std::initializer_list<QWidget*>{btnBold, btnItalic, btnUnderline,
                                                            btnColor, cmbFontName, cmbFontSize})
        layout->addWidget(control);
    layout->addStretch();
    // Shows the default ChatFont at start without emitting.
    showFont();
}

void TframeFont::SetFontText(const QString& text)
{
    // A text that ParseFontText rejects leaves the shown font as it was.
    if (const std::optional<ChatFont> font = ParseFontText(text)) {
        m_font = *font;
        showFont();
    }
}

void TframeFont::showFont()
{
    m_showing = true;
    btnBold->setChecked(m_font.bold);
    btnItalic->setChecked(m_font.italic);
    btnUnderline->setChecked(m_font.underline);
    ShowFontName(cmbFontName, m_font.name);
    // A size missing from the list gives -1, which leaves the size box with no selection.
    cmbFontSize->setCurrentIndex(cmbFontSize->findText(QString::number(m_font.size)));
    m_showing = false;
}

void TframeFont::styleChanged()
{
    // While the font is shown each button fires in turn: reading the others
    // then would drop the styles not shown yet.
    if (m_showing)
        return;
    m_font.bold = btnBold->isChecked();
    m_font.italic = btnItalic->isChecked();
    m_font.underline = btnUnderline->isChecked();
    changed();
}

void TframeFont::nameChanged()
{
    // A negative index means no entry is selected, so no name is taken.
    if (m_showing || cmbFontName->currentIndex() < 0)
        return;
    m_font.name = cmbFontName->currentText();
    changed();
}

void TframeFont::sizeChanged()
{
    if (m_showing)
        return;
    bool ok = false;
    const int size = cmbFontSize->currentText().toInt(&ok);
    // A text that is no number falls back to size 8, the smallest entry.
    m_font.size = ok ? size : 8;
    changed();
}

void TframeFont::changed()
{
    if (!m_showing)
        emit fontChanged(m_font, FontTextOf(m_font));
}
