/*
 * Shows a camera's controls as rows of widgets and writes each change to the camera at once. The
 * constructor reads the list of controls and build() makes the widgets from it, found later by
 * control id; the rows are not rebuilt afterwards. A change by the user goes from the widget's
 * signal to apply(), which writes it and then has refresh() bring the widgets in line with the
 * camera. Values reach the widgets through showValue(), which raises filling_ so that the signals
 * this sets off are not written back.
 */
#include "client/media/CameraSettingsWindow.h"

#include "client/language/LangString.h"
#include "platform/PlainText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Text from the device shown as it is, never read as markup.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

}  // namespace

TfCameraSettings::TfCameraSettings(QWidget* owner, const QString& cameraName, std::unique_ptr<CameraControls> controls)
    : QDialog(owner), controls_(std::move(controls))
{
    setObjectName(QStringLiteral("fCameraSettings"));
    // Closing deletes the dialog and controls_ with it, so it has to be created with new and not
    // used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Its owner waits while it is open, as for the driver's own pages.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(PlainTitle(cameraName));
    // Without a controls object the list stays empty. build() then shows the line about missing
    // controls and makes no call on controls_.
    if (controls_)
        list_ = controls_->List();
    build();
}

TfCameraSettings::~TfCameraSettings() = default;

void TfCameraSettings::build()
{
    auto* layout = new QVBoxLayout(this);
    if (list_.isEmpty()) {
        lbNoControls = new QLabel(LangString(QStringLiteral("Voice"), 41), this);
        lbNoControls->setObjectName(QStringLiteral("lbNoControls"));
        lbNoControls->setTextFormat(Qt::PlainText);
        lbNoControls->setWordWrap(true);
        lbNoControls->setMinimumWidth(280);
        layout->addWidget(lbNoControls);
    } else {
        scroll_ = new QScrollArea(this);
        scroll_->setObjectName(QStringLiteral("sbControls"));
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        rows_ = new QWidget(scroll_);
        auto* grid = new QGridLayout(rows_);
        grid->setColumnStretch(1, 1);
        int row = 0;
        QString group;
        for (const CameraControl& c : list_) {
            // A heading appears where the group differs from that of the row before, so controls
            // of one group have to be neighbours in the list. Groups A, A, none, A give a heading
            // at the first and again at the fourth.
            if (c.group != group && !c.group.isEmpty()) {
                QLabel* heading = plainLabel(c.group, rows_);
                QFont bold = heading->font();
                bold.setBold(true);
                heading->setFont(bold);
                grid->addWidget(heading, row++, 0, 1, 3);
            }
            group = c.group;
            int value = c.defaultValue;
            if (c.kind != CameraControl::Kind::Button && !c.writeOnly)
                controls_->Value(c.id, value);
            const quint32 id = c.id;
            QWidget* widget = nullptr;
            switch (c.kind) {
            case CameraControl::Kind::Integer: {
                auto* slider = new QSlider(Qt::Horizontal, rows_);
                // The range is set before the signal is connected. A range without 0 in it moves
                // the new slider, and that move must not reach the camera.
                slider->setRange(c.minimum, c.maximum);
                slider->setSingleStep(c.step);
                // A tenth of the range, but at least one step: 0..255 pages by 25, while 0..5
                // would give 0 and takes the step instead.
                slider->setPageStep(std::max(c.step, (c.maximum - c.minimum) / 10));
                slider->setMinimumWidth(200);
                connect(slider, &QSlider::valueChanged, this, [this, id](int v) { apply(id, v); });
                QLabel* number = plainLabel(QString(), rows_);
                // Measures the longer end of the range with a minus sign, so the column keeps its
                // width while the number changes: 0..255 is measured as -255.
                number->setMinimumWidth(number->fontMetrics().horizontalAdvance(QString::number(std::min(c.minimum, -c.maximum))) + 4);
                number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                valueLabels_.insert(id, number);
                grid->addWidget(number, row, 2);
                widget = slider;
                break;
            }
            case CameraControl::Kind::Boolean: {
                auto* box = new QCheckBox(rows_);
                connect(box, &QCheckBox::toggled, this, [this, id](bool on) { apply(id, on ? 1 : 0); });
                widget = box;
                break;
            }
            case CameraControl::Kind::Menu:
            case CameraControl::Kind::IntegerMenu: {
                auto* list = new QComboBox(rows_);
                // The entries go in before the signal is connected, because a combo box selects
                // the first entry it gets and would send it to the camera.
                for (const CameraControl::Entry& e : c.entries)
                    list->addItem(e.text, e.index);
                // The camera gets the entry's own index, kept as item data, and not the row i. Row
                // -1 means that nothing is selected.
                connect(list, &QComboBox::currentIndexChanged, this, [this, id, list](int i) {
                    if (i >= 0)
                        apply(id, list->itemData(i).toInt());
                });
                widget = list;
                break;
            }
            case CameraControl::Kind::Button: {
                auto* button = new QPushButton(c.name, rows_);
                connect(button, &QPushButton::clicked, this, [this, id] { apply(id, 1); });
                widget = button;
                break;
            }
            }
            widget->setObjectName(QStringLiteral("control%1").arg(id));
            if (c.kind != CameraControl::Kind::Button)
                grid->addWidget(plainLabel(c.name, rows_), row, 0);
            grid->addWidget(widget, row, 1);
            ControlWidgets.insert(id, widget);
            // showValue() finds the widget and its number label by id, so both have to be
            // registered before this.
            showValue(c, value);
            ++row;
        }
        // The empty row below the last takes the spare height and keeps the others together at the
        // top.
        grid->setRowStretch(row, 1);
        scroll_->setWidget(rows_);
        layout->addWidget(scroll_, 1);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btClose = new QPushButton(LangString(QStringLiteral("Buttons"), 5), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);
}

void TfCameraSettings::showEvent(QShowEvent* event)
{
    // As wide as the rows in the fonts they show in, as tall up to a height that leaves the screen
    // room (the rows scroll beyond it).
    if (scroll_ && !event->spontaneous()) {
        const QSize rows = rows_->sizeHint();
        // Room for the scroll bar is added because horizontal scrolling is off, and what the bar
        // covered could not be reached.
        scroll_->setMinimumSize(rows.width() + scroll_->verticalScrollBar()->sizeHint().width(), std::min(rows.height(), 480));
        adjustSize();
    }
    QDialog::showEvent(event);
}

void TfCameraSettings::showValue(const CameraControl& c, int value)
{
    QWidget* widget = ControlWidgets.value(c.id);
    if (!widget)
        return;
    // Setting a value makes the widget signal a change, and apply() returns at once while this
    // flag is up. The guard restores the flag on every way out.
    QScopedValueRollback<bool> guard(filling_, true);
    widget->setEnabled(!c.readOnly && !c.inactive);
    switch (c.kind) {
    case CameraControl::Kind::Integer:
        static_cast<QSlider*>(widget)->setValue(value);
        // The number is read back from the slider, which keeps to its range: 300 on a range of
        // 0..255 shows as 255.
        if (QLabel* number = valueLabels_.value(c.id))
            number->setText(QString::number(static_cast<QSlider*>(widget)->value()));
        break;
    case CameraControl::Kind::Boolean:
        static_cast<QCheckBox*>(widget)->setChecked(value != 0);
        break;
    case CameraControl::Kind::Menu:
    case CameraControl::Kind::IntegerMenu: {
        auto* list = static_cast<QComboBox*>(widget);
        // A value that matches no entry gives -1, and the list then shows no choice.
        list->setCurrentIndex(list->findData(value));
        break;
    }
    case CameraControl::Kind::Button:
        break;
    }
}

void TfCameraSettings::apply(quint32 id, int value)
{
    if (filling_ || !controls_)
        return;
    if (QLabel* number = valueLabels_.value(id))
        number->setText(QString::number(value));
    // Taken: the others may follow it (an automatic mode frees or holds them). Refused: the
    // control shows what the camera kept.
    const bool taken = controls_->SetValue(id, value);
    // The control just changed is left out of the reading, so a slider being dragged is not pulled
    // to another value under the mouse. After a refusal, 0 is passed to leave out none.
    refresh(taken ? id : 0);
}

void TfCameraSettings::refresh(quint32 except)
{
    // The list is fetched anew because the last write may have changed which controls are
    // read-only or inactive. Controls that have no row are skipped. controls_ must be set, which
    // apply() has checked.
    const QList<CameraControl> now = controls_->List();
    for (const CameraControl& c : now) {
        if (!ControlWidgets.contains(c.id))
            continue;
        if (c.id == except || c.writeOnly || c.kind == CameraControl::Kind::Button) {
            ControlWidgets.value(c.id)->setEnabled(!c.readOnly && !c.inactive);
            continue;
        }
        int value = 0;
        // When the reading fails, the row keeps its old value and its old enabled state.
        if (controls_->Value(c.id, value))
            showValue(c, value);
    }
}
