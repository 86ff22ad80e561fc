#include "client/foundation/dialogs/TextRoom.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace textroom {

int ComboWidth(const QComboBox* combo)
{
    const QFontMetrics fm(combo->font());
    int text = 0;
    for (int i = 0; i < combo->count(); ++i)
        text = qMax(text, fm.horizontalAdvance(combo->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, fm.height()), combo).width();
}

int TextWidth(const QWidget* control)
{
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return ComboWidth(combo);
    if (auto* push = qobject_cast<const QPushButton*>(control)) {
        // The style's minimum button width says nothing about the text.
        const QStyle* style = push->style();
        int w = QFontMetrics(push->font()).size(Qt::TextShowMnemonic, push->text()).width();
        if (!push->icon().isNull())
            w += push->iconSize().width() + 4;
        return w + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push)
               + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push);
    }
    return control->sizeHint().width();
}

}  // namespace textroom
