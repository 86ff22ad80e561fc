/*
 * Builds a modal message box in code, runs it, and remembers when the user asks not to see it
 * again. Show reads the stored choice once, creates the form, and blocks in exec; OkClick runs
 * inside that call, records the choice and ends it. Form and DontShowBox are set just while the
 * box is open, and HideState carries the answer between calls.
 */
#include "client/foundation/dialogs/hvInformationDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "client/language/LangString.h"
#include "client/parts/FormFacts.h"
#include "platform/IniFile.h"

namespace {
QString dialogsIniPath() {
    const QString folder = CurrentDataFolder();
    // The name is appended directly, so the folder must end with a separator. An empty result
    // means there is nowhere to read or store the choice.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("Config/Dialogs.ini");
}

double screenScale() {
    const double scale = CurrentScreenScale();
    // A scale of zero or less would give the box no size, so it counts as 1.
    return scale > 0 ? scale : 1.0;
}

QString expandNewlineEscapes(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return out;
}
}  // namespace

void hvInformationDialog::Init() {
    HideState = 2;
    Form = nullptr;
    DontShowBox = nullptr;
}

void hvInformationDialog::Cleanup() { DialogId.clear(); }

void hvInformationDialog::Show(QWidget* parent, const QString& identifier, const QString& text, int clientHeight) {
    // exec runs a nested event loop, so another Show can arrive while the box is open; it is
    // dropped.
    if (Form) return;
    DialogId = identifier;
    if (HideState == 2) {
        const QString path = dialogsIniPath();
        bool hidden = false;
        if (!path.isEmpty()) {
            const TMemIniFile ini(path);
            hidden = ini.ReadBool(DialogId, QStringLiteral("Hide"), false);
        }
        // The answer is kept in the object and later calls skip the file, so one object should
        // serve one identifier.
        HideState = hidden ? 1 : 0;
    }
    if (HideState == 1) return;
    const double s = screenScale();
    // Sizes are cut to whole pixels: at a scale of 1.5, 39 becomes 58 and 25 becomes 37.
    auto sc = [s](double v) { return static_cast<int>(v * s); };

    Form = new QDialog(parent);
    Form->setWindowTitle(LangString(QStringLiteral("System"), 1));
    const int width = sc(500), height = static_cast<int>(clientHeight * s);
    Form->setFixedSize(width, height);
    auto* panel = new QWidget(Form);
    // The strip left below the panel holds the button: 7 above it, 25 for its height and 7 below
    // make 39.
    panel->setGeometry(0, 0, width, height - sc(39));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    auto* ok = new QPushButton(Form);
    ok->resize(sc(75), sc(25));
    ok->move(width - ok->width() - sc(7), panel->height() + sc(7));
    ok->setText(LangString(QStringLiteral("Buttons"), 3));
    // Form is the connection's context, so the connection goes when the form is deleted.
    QObject::connect(ok, &QPushButton::clicked, Form, [this] { OkClick(); });
    DontShowBox = new QCheckBox(Form);
    DontShowBox->setText(LangString(QStringLiteral("System"), 58));
    QFont f = DontShowBox->font();
    f.setPointSizeF(8 * s);
    DontShowBox->setFont(f);
    DontShowBox->resize(sc(220), DontShowBox->sizeHint().height());
    DontShowBox->move(sc(7), ok->y() + ok->height() / 2 - DontShowBox->height() / 2);
    auto* label = new QLabel(panel);
    // Plain text shows markup characters as they are and keeps the line breaks put in below.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(sc(7), sc(7), width - 2 * sc(7), panel->height() - 2 * sc(7));
    QFont lf = label->font();
    lf.setPointSizeF(10 * s);
    label->setFont(lf);
    label->setText(expandNewlineEscapes(text));
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), Form);
    // Escape bypasses OkClick, so a ticked box is not remembered then.
    QObject::connect(esc, &QShortcut::activated, Form, &QDialog::reject);

    Form->exec();
    // Deleting the form deletes its child widgets too, so both pointers are cleared.
    delete Form;
    Form = nullptr;
    DontShowBox = nullptr;
}

void hvInformationDialog::OkClick() {
    if (DontShowBox && DontShowBox->isChecked()) {
        // Set before the file is tried: without a data folder the box still stays silent for this
        // object's life.
        HideState = 1;
        const QString path = dialogsIniPath();
        if (!path.isEmpty()) {
            TMemIniFile ini(path);
            ini.WriteBool(DialogId, QStringLiteral("Hide"), true);
            ini.UpdateFile();
        }
    }
    if (Form) Form->accept();
}
