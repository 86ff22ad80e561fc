// The own profile editor (photo preparation, 213 and 222) and the photo crop editor's geometry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "client/accounts/TfChangePassword.h"
#include "client/accounts/TfSetupProfiles.h"
#include "client/foundation/text/ChooserFolder.h"
#include "client/accounts/TfUserPhotoAdvanced.h"
#include "client/accounts/hvAccounts.h"
#include "client/foundation/text/TextFormat.h"
#include "client/language/LangString.h"

#include <QWindow>
#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/shell/hvGraphics.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TextFit.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/mainform/ShellMenuPart.h"

namespace {

QByteArray Encoded(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

QImage Filled(int w, int h, QColor c = Qt::darkGreen) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

QSize JpegSize(const QByteArray& photo) {
    QImage img;
    img.loadFromData(photo.mid(1), "JPG");
    return img.size();
}

class ProfileEditorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        client = new TfChatClient();
        fChatClient = client;
        client->foundationPart().DataFolder = dir.path() + QLatin1Char('/');
        client->connectionPart().Connected = true;
        client->connectionPart().PacketCapture = [this](int c, const QByteArray& p) { sent.emplace_back(c, p); };
        ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + "data/Languages/English.lng"));
        fUserPhotoAdvanced = new TfUserPhotoAdvanced(hvLinks::OfMainForm());
        fSetupProfiles = new TfSetupProfiles(hvLinks::OfMainForm());
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box.text;
            return mbResultOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        delete fSetupProfiles;
        delete fUserPhotoAdvanced;
        fChatClient = nullptr;
        delete client;
        Accounts.Init();
    }
    std::vector<std::pair<int, QByteArray>> SentWith(int command) const {
        std::vector<std::pair<int, QByteArray>> out;
        for (const auto& p : sent)
            if (p.first == command) out.push_back(p);
        return out;
    }
    template <class F>
    void WhenModal(F action) { QTimer::singleShot(0, action); }

    QTemporaryDir dir;
    TfChatClient* client = nullptr;
    std::vector<std::pair<int, QByteArray>> sent;
    QStringList boxes;
};

TEST_F(ProfileEditorsTest, QuietPreparationScalesALargeJpegAndInteractiveOpensTheCropEditor) {
    const QByteArray big = Encoded(Filled(3000, 2000), "JPG");
    const QByteArray quiet = TfSetupProfiles::PreparePhoto(big, 1, true);
    ASSERT_FALSE(quiet.isEmpty());
    EXPECT_EQ(quiet.at(0), 1);
    EXPECT_EQ(JpegSize(quiet), QSize(300, 200));
    EXPECT_LE(quiet.size() - 1, TfSetupProfiles::kMaxPhotoBytes);
    bool cropShown = false;
    WhenModal([&] {
        cropShown = fUserPhotoAdvanced->isVisible();
        QTest::keyClick(fUserPhotoAdvanced, Qt::Key_Escape);
    });
    EXPECT_TRUE(TfSetupProfiles::PreparePhoto(big, 1, false).isEmpty());
    EXPECT_TRUE(cropShown);
}

TEST_F(ProfileEditorsTest, PngTransparencyBecomesWhiteAndABmpKeepsItsSize) {
    QImage png(20, 10, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    const QByteArray fromPng = TfSetupProfiles::PreparePhoto(Encoded(png, "PNG"), 3, true);
    ASSERT_EQ(fromPng.at(0), 1);
    QImage decoded;
    decoded.loadFromData(fromPng.mid(1), "JPG");
    EXPECT_GT(qGray(decoded.pixel(5, 5)), 245);
    const QByteArray fromBmp = TfSetupProfiles::PreparePhoto(Encoded(Filled(250, 350), "BMP"), 2, true);
    ASSERT_EQ(fromBmp.at(0), 1);
    EXPECT_EQ(JpegSize(fromBmp), QSize(250, 350));
}

// A 1 x 1 GIF padded with a comment extension to exactly n bytes (n >= 48).
QByteArray GifOfSize(int n) {
    static const char kGif[] =
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00";
    QByteArray gif(kGif, 42);
    gif += "\x21\xFE";
    int rest = n - 46;
    while (rest > 0) {
        // Sub-blocks of at most 255 bytes, never leaving a remainder of 1.
        const int len = rest >= 258 ? 255 : rest == 257 ? 254 : rest - 1;
        gif += char(len);
        gif += QByteArray(len, 'c');
        rest -= len + 1;
    }
    gif += '\0';
    gif += ';';
    return gif;
}

TEST_F(ProfileEditorsTest, GifIsKeptUpTo81920BytesAndRefusedWithAMessageBeyond) {
    const QByteArray exact = GifOfSize(TfSetupProfiles::kMaxPhotoBytes);
    ASSERT_EQ(exact.size(), TfSetupProfiles::kMaxPhotoBytes);
    ASSERT_TRUE(VerifyPictureBytes(0, exact));
    EXPECT_EQ(TfSetupProfiles::PreparePhoto(exact, 0, false), ByteToBin(0) + exact);
    EXPECT_TRUE(boxes.isEmpty());
    const QByteArray over = GifOfSize(TfSetupProfiles::kMaxPhotoBytes + 1);
    ASSERT_EQ(over.size(), TfSetupProfiles::kMaxPhotoBytes + 1);
    EXPECT_TRUE(TfSetupProfiles::PreparePhoto(over, 0, false).isEmpty());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], client->languageTexts().GetLangString(QStringLiteral("Account"), 27));
    // Quiet: refused without a message.
    EXPECT_TRUE(TfSetupProfiles::PreparePhoto(over, 0, true).isEmpty());
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(TfSetupProfiles::PreparePhoto(QByteArray("GIF89a broken"), 0, false).isEmpty());
}

TEST_F(ProfileEditorsTest, OkTrimsTheFieldsAsTheAccountsLoaderDoes) {
    // Control characters at the ends go, as on loading; other spaces stay, as on loading.
    struct Case {
        QString typed, kept;
    };
    const Case cases[] = {
        {QStringLiteral("\x01" "Ann\x1f"), QStringLiteral("Ann")},
        {QStringLiteral(" \tAnn \x02"), QStringLiteral("Ann")},
        {QStringLiteral("\u2003Ann\u2003"), QStringLiteral("\u2003Ann\u2003")},
        {QStringLiteral("\x7f"), QStringLiteral("\x7f")},
    };
    for (const Case& c : cases) {
        fSetupProfiles->LoadProfile();
        fSetupProfiles->show();
        fSetupProfiles->eFullName->setText(c.typed);
        fSetupProfiles->mNotes->setPlainText(c.typed);
        QTest::mouseClick(fSetupProfiles->btOK, Qt::LeftButton);
        EXPECT_EQ(Accounts.FullName, c.kept);
        EXPECT_EQ(Accounts.Notes, c.kept);
        EXPECT_EQ(Accounts.FullName, TrimBlanksAndControls(Accounts.FullName));
    }
}

TEST_F(ProfileEditorsTest, OkSendsTheProfileAndTheGenderOnlyWhenItChanged) {
    fSetupProfiles->LoadProfile();
    fSetupProfiles->show();
    EXPECT_TRUE(fSetupProfiles->rbMale1->isChecked());
    fSetupProfiles->eFullName->setText(QStringLiteral("  Ann Lee  "));
    fSetupProfiles->mNotes->setPlainText(QString(1200, QLatin1Char('n')));
    QTest::mouseClick(fSetupProfiles->btOK, Qt::LeftButton);
    EXPECT_FALSE(fSetupProfiles->isVisible());
    EXPECT_EQ(Accounts.FullName, QStringLiteral("Ann Lee"));
    EXPECT_EQ(Accounts.Notes.size(), 1000);
    ASSERT_EQ(SentWith(213).size(), 1u);
    EXPECT_EQ(SentWith(213)[0].second, PackStringA8(Accounts.ProfileDigest) + PackStringA16(Accounts.ProfileBlob));
    EXPECT_TRUE(SentWith(222).empty());

    // The gender change passes the action-rate limit of its category.
    sServerOptions.FloodPeriod[0] = 60;
    sServerOptions.FloodCount[0] = 5;
    fSetupProfiles->LoadProfile();
    fSetupProfiles->show();
    fSetupProfiles->rbFemale1->setChecked(true);
    MainGraphics.namePanel.enabled = true;
    MainGraphics.statePanel.enabled = true;
    QTest::mouseClick(fSetupProfiles->btOK, Qt::LeftButton);
    ASSERT_EQ(SentWith(222).size(), 1u);
    EXPECT_EQ(SentWith(222)[0].second, ByteToBin(1));
    // Only the name panel waits for the server's answer; the state menu stays at hand.
    EXPECT_FALSE(MainGraphics.namePanel.enabled);
    EXPECT_TRUE(MainGraphics.statePanel.enabled);
    MainGraphics.namePanel.enabled = true;
    // Unchanged fields: the profile digest is the same, so 213 is not sent again.
    EXPECT_EQ(SentWith(213).size(), 1u);
}

TEST_F(ProfileEditorsTest, EscapeClosesWithoutStoringAndALoadedPhotoIsKeptOnlyOnOk) {
    fSetupProfiles->LoadProfile();
    fSetupProfiles->show();
    const QString file = dir.path() + QStringLiteral("/p.bmp");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Encoded(Filled(100, 120), "BMP"));
    f.close();
    fSetupProfiles->LoadPhotoFile(file);
    EXPECT_EQ(fSetupProfiles->EditorPhoto.at(0), 1);
    EXPECT_TRUE(fSetupProfiles->btClearPhoto->isEnabled());
    fSetupProfiles->eFullName->setText(QStringLiteral("typed"));
    QTest::keyClick(fSetupProfiles, Qt::Key_Escape);
    EXPECT_FALSE(fSetupProfiles->isVisible());
    EXPECT_TRUE(Accounts.FullName.isEmpty());
    EXPECT_TRUE(Accounts.Photo.isEmpty());
    EXPECT_TRUE(fSetupProfiles->EditorPhoto.isEmpty());
}

// Opened after a name was registered, the editor tells once what it is for: the notice comes with
// the first activation only, not again each time the editor is activated while it stays open.
TEST_F(ProfileEditorsTest, TheNoticeAfterARegistrationIsShownOnceAndNotOnLaterActivations) {
    const QString notice = client->languageTexts().GetLangString(QStringLiteral("System"), 10);
    ASSERT_FALSE(notice.isEmpty());
    WhenModal([&] {
        // The activations are made in the application (QApplication::setActiveWindow tells the
        // editor what the window system would), so the test waits for no window manager: a
        // window of the editor's own takes the activation away and the editor takes it back.
        QDialog other(fSetupProfiles.Get());
        other.resize(100, 100);
        other.show();
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            QApplication::setActiveWindow(&other);
            QApplication::setActiveWindow(fSetupProfiles.Get());
            ASSERT_TRUE(fSetupProfiles->isActiveWindow());
            EXPECT_EQ(boxes, QStringList{notice}) << "the first activation brings the notice, the later ones nothing";
            EXPECT_FALSE(fSetupProfiles->ShowNoticeOnActivate);
        }
        fSetupProfiles->reject();
    });
    client->shellMenuPart().OpenOwnProfileEditor();
    EXPECT_EQ(boxes, QStringList{notice});
    EXPECT_FALSE(fSetupProfiles->ShowNoticeOnActivate);
    // An opening from the menu brings no notice.
    boxes.clear();
    WhenModal([&] {
        QApplication::setActiveWindow(fSetupProfiles.Get());
        ASSERT_TRUE(fSetupProfiles->isActiveWindow());
        fSetupProfiles->reject();
    });
    client->shellMenuPart().miAccountConfigClick();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ProfileEditorsTest, PhotoChooserOpensAtHomeThenWhereThePhotoWasChosen) {
    chooserfolder::Reset();
    const QString file = dir.path() + QStringLiteral("/p.bmp");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Encoded(Filled(100, 120), "BMP"));
    f.close();
    fSetupProfiles->LoadProfile();
    fSetupProfiles->show();
    // Answers the chooser once it is up: notes where it opened, then picks the file or cancels.
    QStringList opened;
    auto answer = [&](bool pick) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [&, poll, pick] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!chooser) return;
            poll->stop();
            poll->deleteLater();
            opened << QDir::cleanPath(chooser->directory().absolutePath());
            if (pick) {
                chooser->selectFile(file);
                static_cast<QDialog*>(chooser)->accept();  // the chooser's own accept, reached as a dialog
            } else {
                chooser->reject();
            }
        });
        poll->start(10);
    };
    answer(true);
    fSetupProfiles->btLoadPhotoClick();
    answer(false);
    fSetupProfiles->btLoadPhotoClick();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QDir::homePath()) << "not the working folder " << QDir::currentPath().toStdString();
    EXPECT_EQ(opened[1], QDir::cleanPath(dir.path()));
    EXPECT_EQ(fSetupProfiles->EditorPhoto.at(0), 1) << "the chosen photo was loaded";
    fSetupProfiles->hide();
    chooserfolder::Reset();
}

TEST_F(ProfileEditorsTest, GenderPicturesComeFromTheUserIconsPackAndSelectTheirButton) {
    // Pictures are read from their pack when first shown: the list starts from the program's own
    // packs, not from those of the temporary program folders earlier tests listed and removed.
    MainGraphics.objectCount = 0;
    MainGraphics.LoadGraphicPacks(testenv::programFolder());
    struct Case {
        double scale;
        int side;
    };
    for (const Case& c : {Case{1.0, 16}, Case{1.5, 24}, Case{2.25, 36}}) {
        client->foundationPart().ScreenScale = c.scale;
        fSetupProfiles->LoadProfile();
        fSetupProfiles->show();
        const QLabel* pictures[2] = {fSetupProfiles->im2, fSetupProfiles->if2};
        const char* names[2] = {"Male", "Female"};
        for (int i = 0; i < 2; ++i) {
            const QImage expected = QPixmap::fromImage(MainGraphics.GetPng(QStringLiteral("UserIcons"), QLatin1String(names[i]))
                                                           .scaled(c.side, c.side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                                        .toImage();
            ASSERT_FALSE(pictures[i]->pixmap().isNull()) << names[i] << ' ' << c.scale;
            EXPECT_EQ(pictures[i]->pixmap().size(), QSize(c.side, c.side)) << names[i] << ' ' << c.scale;
            EXPECT_TRUE(pictures[i]->pixmap().toImage() == expected) << names[i] << ' ' << c.scale;
        }
        EXPECT_FALSE(fSetupProfiles->im2->pixmap().toImage() == fSetupProfiles->if2->pixmap().toImage());
        fSetupProfiles->close();
    }
    client->foundationPart().ScreenScale = 1.0;
    fSetupProfiles->LoadProfile();
    fSetupProfiles->show();
    ASSERT_TRUE(fSetupProfiles->rbMale1->isChecked());
    QTest::mouseClick(fSetupProfiles->if2, Qt::LeftButton);
    EXPECT_TRUE(fSetupProfiles->rbFemale1->isChecked());
    QTest::mouseClick(fSetupProfiles->im2, Qt::LeftButton);
    EXPECT_TRUE(fSetupProfiles->rbMale1->isChecked());
    fSetupProfiles->close();
    MainGraphics.Cleanup();
    MainGraphics.ProgramFolder.clear();
}

TEST_F(ProfileEditorsTest, EachMemoHasTheMarkupMenuOfTextInputs) {
    fSetupProfiles->LoadProfile();
    fSetupProfiles->show();
    QPlainTextEdit* memos[3] = {fSetupProfiles->mContacts, fSetupProfiles->mWork, fSetupProfiles->mNotes};
    hvPopupMenuInputText* menus[3] = {fSetupProfiles->pmContacts.get(), fSetupProfiles->pmWork.get(),
                                      fSetupProfiles->pmNotes.get()};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(menus[i]->MenuPopup, nullptr) << i;
        EXPECT_EQ(menus[i]->MenuEdit.data(), memos[i]) << i;
        EXPECT_EQ(memos[i]->contextMenuPolicy(), Qt::CustomContextMenu) << i;
        // A right click on the memo opens its own menu, not another memo's.
        emit memos[i]->customContextMenuRequested(QPoint(5, 5));
        EXPECT_TRUE(menus[i]->MenuPopup->isVisible()) << i;
        for (int j = 0; j < 3; ++j)
            if (j != i) {
                EXPECT_FALSE(menus[j]->MenuPopup->isVisible()) << i << ' ' << j;
            }
        menus[i]->MenuPopup->hide();
    }
    // The bold item of the format submenu wraps the memo's selection in the markup tags.
    QPlainTextEdit* work = fSetupProfiles->mWork;
    work->setPlainText(QStringLiteral("Builder"));
    work->selectAll();
    menus[1]->FormatItemClick(2);
    EXPECT_EQ(work->toPlainText(), QStringLiteral("[b]Builder[/b]"));
    fSetupProfiles->close();
}

TEST_F(ProfileEditorsTest, PhotoAndPasswordDialogsFitTheirTextsAndKeepTheDesignAsTheLeast) {
    // With the English texts every caption is whole and OK and Cancel keep their margin at the
    // right edge; with texts shorter than the design's the windows keep their design sizes.
    TfChangePassword password(hvLinks::OfMainForm());
    auto check = [&](const char* language, bool english) {
        for (QDialog* d : {static_cast<QDialog*>(fUserPhotoAdvanced), static_cast<QDialog*>(&password)}) {
            if (d == fUserPhotoAdvanced)
                fUserPhotoAdvanced->ApplyLanguage();
            else
                password.ApplyLanguage();
            const QSize design = d == fUserPhotoAdvanced ? QSize(413, 451) : QSize(345, 123);
            auto* cancel = d->findChild<QPushButton*>(QStringLiteral("btCancel"));
            ASSERT_NE(cancel, nullptr);
            const QString where = QLatin1String(language) + QLatin1Char(' ') + d->objectName();
            const QStringList cut = testfit::cutTexts(d);
            EXPECT_TRUE(cut.isEmpty()) << where.toStdString() << ": " << cut.join(QStringLiteral("; ")).toStdString();
            EXPECT_EQ(d->width() - 1 - cancel->geometry().right(), 8) << where.toStdString();
            EXPECT_EQ(d->height(), design.height()) << where.toStdString();
            if (english)
                EXPECT_GE(d->width(), design.width()) << where.toStdString();
            else
                EXPECT_EQ(d->width(), design.width()) << where.toStdString();
        }
    };
    check("English", true);
    EXPECT_GT(password.width(), 345) << "the English show-password caption needs more than the design";
    if (!qEnvironmentVariableIsEmpty("HALVENOR_GRAB_DIR")) {
        password.grab().save(qEnvironmentVariable("HALVENOR_GRAB_DIR") + QStringLiteral("/change-password.png"));
        fUserPhotoAdvanced->grab().save(qEnvironmentVariable("HALVENOR_GRAB_DIR") + QStringLiteral("/photo-editor.png"));
    }

    // A language of one-letter texts.
    QString text;
    for (const char* section : {"Account", "Authorisation", "Buttons", "Password"}) {
        text += QStringLiteral("==============================%1=====\r\n").arg(QLatin1String(section));
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("x\r\n");
    }
    QFile file(dir.path() + QStringLiteral("/Short.lng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    file.close();
    ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(file.fileName()));
    check("Short", false);
    EXPECT_EQ(password.findChild<QCheckBox*>(QStringLiteral("cbOldPasswordShow"))->width(), 80);
    EXPECT_EQ(fUserPhotoAdvanced->btInclude->width(), 87);
}

}  // namespace

namespace {

// The profile editor has its title from the first saved account on (the account's name, as typed,
// where the language's caption names it); with no account in use it has none.
TEST_F(ProfileEditorsTest, TheTitleShowsFromTheFirstSavedAccountOn) {
    const QString pattern = LangString(QStringLiteral("Account"), 0);
    ASSERT_FALSE(pattern.isEmpty());
    for (int index : {0, 1, -1}) {
        SCOPED_TRACE(index);
        Accounts.CurrentIndex = index;
        Accounts.CurrentLogin = QStringLiteral("Adm[*]in");
        fSetupProfiles->show();
        ASSERT_NE(fSetupProfiles->windowHandle(), nullptr);
        EXPECT_EQ(fSetupProfiles->windowHandle()->title(),
                  index < 0 ? QString() : ReplaceFirst(pattern, QStringLiteral("%NAME%"), QStringLiteral("Adm[*]in")));
        fSetupProfiles->hide();
    }
    Accounts.CurrentIndex = -1;
    Accounts.CurrentLogin.clear();
}

}  // namespace
