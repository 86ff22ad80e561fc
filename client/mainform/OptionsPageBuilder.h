#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "client/mainform/TfOptions.h"

// The widget makers the pages of the settings dialog are built with: every control gets its
// object name (the bindings and the language file find it by that name) and, where it edits a
// setting, a change handler that updates the dependent controls and the buttons.
class OptionsPageBuilder {
public:
    explicit OptionsPageBuilder(TfOptions* dialog)
        : dialog_(dialog), changed([dialog] { dialog->UpdateDependentControls(); })
    {
    }

    QVBoxLayout* PageLayout(int page) const
    {
        auto* layout = new QVBoxLayout(dialog_->Pages[page]);
        layout->setContentsMargins(0, 0, 0, 0);
        return layout;
    }
    QGroupBox* Group(QWidget* page, const char* name, QLayout* pageLayout) const
    {
        auto* box = new QGroupBox(page);
        box->setObjectName(QString::fromLatin1(name));
        pageLayout->addWidget(box);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(6, 4, 6, 4);
        layout->setSpacing(2);
        return box;
    }
    QCheckBox* Check(QWidget* box, const char* name) const
    {
        auto* w = new QCheckBox(QString::fromLatin1(name), box);
        w->setObjectName(QString::fromLatin1(name));
        box->layout()->addWidget(w);
        QObject::connect(w, &QCheckBox::clicked, dialog_, changed);
        return w;
    }
    QRadioButton* Radio(QWidget* box, const char* name) const
    {
        auto* w = new QRadioButton(QString::fromLatin1(name), box);
        w->setObjectName(QString::fromLatin1(name));
        box->layout()->addWidget(w);
        QObject::connect(w, &QRadioButton::clicked, dialog_, changed);
        return w;
    }
    QLabel* Label(QWidget* box, const char* name, QLayout* into = nullptr) const
    {
        auto* w = new QLabel(QString::fromLatin1(name), box);
        w->setTextFormat(Qt::PlainText);
        w->setObjectName(QString::fromLatin1(name));
        (into ? into : box->layout())->addWidget(w);
        return w;
    }
    QSpinBox* Spin(QWidget* box, const char* name, int lo, int hi, QLayout* into = nullptr) const
    {
        auto* w = new QSpinBox(box);
        w->setObjectName(QString::fromLatin1(name));
        w->setRange(lo, hi);
        (into ? into : box->layout())->addWidget(w);
        QObject::connect(w, &QSpinBox::valueChanged, dialog_, changed);
        return w;
    }
    QPushButton* Button(QWidget* box, const char* name, QLayout* into = nullptr) const
    {
        auto* w = new QPushButton(QString::fromLatin1(name), box);
        w->setObjectName(QString::fromLatin1(name));
        (into ? into : box->layout())->addWidget(w);
        return w;
    }

private:
    TfOptions* dialog_;

public:
    // What a change of a setting's control does: the dependent controls and the buttons follow.
    const std::function<void()> changed;
};
