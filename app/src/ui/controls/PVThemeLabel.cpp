#include "ui/controls/PVThemeLabel.h"

#include "ui/controls/PVFontTheme.h"

QLabel* createThemeLabel(const QColor& textColor, Qt::Alignment alignment, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Labels show texts from outside the program (a server's answer, an
    // error, a file name, a setting): left at Qt::AutoText, one that looks
    // like HTML would be rendered, and an image tag in it would have a file
    // read. A label of the program's own rich text says so itself.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(false);
    label->setAlignment(alignment);
    label->setFont(themeFont());
    setTextColor(label, textColor);
    // Clicks go to the control that owns the label.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}
