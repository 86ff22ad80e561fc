// A chat-like document in the rich view with an editor under it, so that a person can look at
// the component. "--screenshot FILE" saves the window and quits.
#include "richview/RichViewEdit.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Draws one 18 by 18 face in memory, so the demo needs no picture files.
std::shared_ptr<RVGraphic> Smiley(QColor face, bool wink)
{
    QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn around the
    // transparent corners.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(face);
    // This pen stays in force to the end: it outlines the face and the eyes and also draws the
    // wink and the mouth.
    p.setPen(face.darker(160));
    p.drawEllipse(QRectF(1, 1, 16, 16));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(5, 5, 2.5, 3));
    if (wink)
        p.drawLine(QPointF(10.5, 6.5), QPointF(13, 6.5));
    else
        p.drawEllipse(QRectF(10.5, 5, 2.5, 3));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: 200
    // degrees plus a span of 140 ends at 340, passing 270 at the bottom, which gives a smile.
    p.drawArc(QRectF(4.5, 6, 9, 7), 200 * 16, 140 * 16);
    return RVGraphic::FromImage(image);
}

// Sets up the style tables that the rest of the demo addresses by position: text style 1 for times
// and notices, 2 for the link, 4 and 5 for names, and paragraph style 3 for the quoted line.
// Reordering entries changes the look of every call that passes these numbers.
void FillStyles(RVStyle& style)
{
    std::vector<RVTextStyle> t(6);
    t[0].StyleName = QStringLiteral(":PLAIN:");
    t[1].StyleName = QStringLiteral(":SYSTEM:");
    t[1].Color = QColor(110, 110, 110);
    t[2].StyleName = QStringLiteral(":URL:");
    t[2].Color = QColor(20, 80, 200);
    t[2].HoverColor = QColor(220, 40, 40);
    t[2].Jump = true;
    t[3].StyleName = QStringLiteral(":ERROR:");
    t[3].Color = QColor(200, 0, 0);
    t[4].StyleName = QStringLiteral("header");
    t[4].Bold = true;
    t[4].Color = QColor(30, 90, 160);
    t[5].StyleName = QStringLiteral("own header");
    t[5].Bold = true;
    t[5].Color = QColor(20, 130, 60);
    // Iterates by reference so that all six entries really get the same font; a copy would leave
    // the table unchanged.
    for (auto& s : t) {
        s.FontName = QStringLiteral("DejaVu Sans");
        s.Size = 10;
    }
    style.SetTextStyles(t);
    std::vector<RVParaStyle> p(4);
    p[1].Alignment = RVAlignment::Center;
    p[2].Alignment = RVAlignment::Right;
    p[3].BackgroundColor = QColor(238, 238, 238);
    p[3].LeftIndent = 10;
    p[3].RightIndent = 10;
    p[3].BorderTop = 2;
    p[3].BorderBottom = 2;
    style.SetParaStyles(p);
}

// Adds one chat message as a row of items: time, name, colon, body, end mark. The time passes
// paragraph style 0 and everything after it passes -1. In the body a pair with a picture uses its
// text as the picture's name, so {":-)", smile} adds a picture named ":-)"; a pair with a null
// picture adds plain text in style 0.
void Message(RichView& view, const QString& time, const QString& name, bool own,
             const std::vector<std::pair<QString, std::shared_ptr<RVGraphic>>>& body)
{
    view.AddText(time + QLatin1Char(' '), 1, 0);
    view.AddText(name, own ? 5 : 4, -1, QStringLiteral("name"));
    view.AddText(QStringLiteral(": "), 1, -1, QStringLiteral("msg"));
    for (const auto& [text, picture] : body) {
        if (picture)
            view.AddPicture(text, picture, -1);
        else
            view.AddText(text, 0, -1);
    }
    // The empty text is there for its tag: even a message with no body ends in an item tagged
    // "end".
    view.AddText(QString(), 1, -1, QStringLiteral("end"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString screenshot;
    // Stopping one short of argc keeps argv[i + 1] valid, so an option given last with no file
    // name is ignored. If the option is repeated, the last one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--screenshot"))
            screenshot = QString::fromLocal8Bit(argv[i + 1]);

    // Both views are given this object's address. Declared before the window, it is destroyed
    // after it, and so outlives the views.
    RVStyle style;
    FillStyles(style);
    QWidget window;
    window.setWindowTitle(QStringLiteral("richview-demo"));
    auto* layout = new QVBoxLayout(&window);
    // Created without a parent; the layout hands it to the window, and the splitter in turn
    // becomes the parent of both views, so nothing here is deleted by hand.
    auto* splitter = new QSplitter(Qt::Vertical);
    layout->addWidget(splitter);
    auto* view = new RichView;
    view->SetStyle(&style);
    view->SetMargins(4, 1, 4, 10);
    view->WheelStep = 30;
    view->FollowEnd = true;
    auto* edit = new RichViewEdit;
    edit->SetStyle(&style);
    edit->SetMargins(2, 2, 2, 2);
    splitter->addWidget(view);
    splitter->addWidget(edit);
    splitter->setSizes({420, 80});

    // Each graphic is drawn once and then shared by every item that shows it, in the messages, the
    // table cells and the editor.
    const auto smile = Smiley(QColor(255, 210, 40), false);
    const auto wink = Smiley(QColor(255, 170, 40), true);
    view->AddText(QStringLiteral("Welcome to #general. Topic: planning the spring meet-up"), 1, 1);
    view->AddCheckpoint();
    Message(*view, QStringLiteral("12:01"), QStringLiteral("Anna"), false,
            {{QStringLiteral("Good morning everyone "), nullptr}, {QStringLiteral(":-)"), smile}});
    Message(*view, QStringLiteral("12:02"), QStringLiteral("Boris"), false,
            {{QStringLiteral("Morning! Has anybody seen the new schedule? It is much longer than last year's, "
                             "and the rooms moved to the second floor "),
              nullptr},
             {QStringLiteral(";-)"), wink}});
    view->AddText(QStringLiteral("12:03 "), 1, 0);
    view->AddText(QStringLiteral("Me"), 5, -1, QStringLiteral("name"));
    view->AddText(QStringLiteral(": it is here: "), 0, -1);
    view->AddText(QStringLiteral("https://example.org/schedule"), 2, -1, QStringLiteral("link"));
    view->AddText(QString(), 1, -1, QStringLiteral("end"));
    view->AddText(QStringLiteral("> quoted: the rooms moved to the second floor"), 1, 3);
    view->AddBreak(1, RVBreakStyle::Line, QColor(180, 180, 180));
    auto table = std::make_unique<RVTable>(3, 3);
    table->BestWidth = -100;
    table->CellBorderWidth = 1;
    table->CellBorderColor = QColor(170, 170, 200);
    table->CellPadding = 3;
    // The top row becomes one title cell over the three columns, so only Cell(0, 0) is filled
    // there and the loop below starts at row 1.
    table->MergeCells(0, 0, 1, 3);
    table->Cell(0, 0).Color = QColor(220, 230, 250);
    table->Cell(0, 0).doc.AddItem(RVMakeText(QStringLiteral("Poll: where do we meet?"), 4), 1);
    const char* places[] = {"Library", "Cafe", "Park"};
    for (int r = 1; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The last cell is kept free for the nested table.
            if (r == 2 && c == 2)
                continue;
            // Shifts the names by one from row to row: row 1 reads Cafe, Park, Library and row 2
            // starts Park, Library.
            table->Cell(r, c).doc.AddItem(RVMakeText(QString::fromLatin1(places[(r + c) % 3]), 0), 0);
            table->Cell(r, c).doc.AddItem(RVMakePicture(QStringLiteral(":-)"), smile, false, RVVAlign::AbsMiddle), -1);
        }
    auto nested = std::make_unique<RVTable>(2, 2);
    nested->CellBorderWidth = 1;
    nested->Cell(0, 0).doc.AddItem(RVMakeText(QStringLiteral("votes"), 1), 0);
    nested->Cell(0, 1).doc.AddItem(RVMakeText(QStringLiteral("12"), 0), 0);
    nested->Cell(1, 0).doc.AddItem(RVMakeText(QStringLiteral("open"), 1), 0);
    nested->Cell(1, 1).doc.AddItem(RVMakeText(QStringLiteral("yes"), 0), 0);
    // Ownership of the nested table moves into the cell here, so its own cells have to be filled
    // before this line. The same holds for the outer table and AddTable.
    table->Cell(2, 2).doc.AddItem(RVMakeTable(std::move(nested)), 0);
    view->AddTable(std::move(table));
    auto* button = new QPushButton(QStringLiteral("Add comment"));
    button->resize(button->sizeHint());
    view->AddControl(QStringLiteral("button"), button, 0);
    view->AddText(QStringLiteral("Anna left the channel"), 1, 1);
    // Gives forty messages timed 12:10 to 12:49 and numbered 1 to 40. Anna speaks when i divides
    // by three, Boris otherwise.
    for (int i = 0; i < 40; ++i)
        Message(*view, QStringLiteral("12:%1").arg(10 + i), i % 3 ? QStringLiteral("Boris") : QStringLiteral("Anna"),
                false, {{QStringLiteral("message number %1 with a smile ").arg(i + 1), nullptr}, {QStringLiteral(":-)"), smile},
                        {QStringLiteral(" and more text after it"), nullptr}});
    // Called once after the last item, not after each addition.
    view->FormatTail();
    // The view pointer is captured by value and the callback is stored in that same view. Only
    // items tagged "link" get a hint; the others return an empty string.
    view->OnItemHint = [view](int item) {
        return view->GetItemTag(item) == QLatin1String("link") ? QStringLiteral("Open the link") : QString();
    };
    edit->SetPlainText(QStringLiteral("Typing a reply "));
    edit->InsertPicture(QStringLiteral(":-)"), smile);
    edit->SetCaret(edit->ItemCount() - 1, 1);

    window.resize(640, 560);
    window.show();
    // Comes after the filling and the show, so the demo opens on the varied items at the top and
    // not on the long run of messages.
    view->ScrollToTop();
    if (!screenshot.isEmpty()) {
        // The timer can fire only once app.exec() runs, and the delay gives the window time to be
        // laid out and painted before it is grabbed. Capturing by reference works because main's
        // locals live until exec returns.
        QTimer::singleShot(300, [&] {
            window.grab().save(screenshot);
            app.quit();
        });
    }
    return app.exec();
}
