// The settings dialog's plug-ins page as a real widget over the real host: it shows only while a
// plug-in exists, lists the sample plug-ins, and its buttons start, stop, configure and show the
// about window of the plug-in on the selected row, keeping Config/Plugins.ini in step.
#include "tests/extensions/PluginFixture.h"

#include <QListWidget>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/LanguageApply.h"
#include "client/shell/TfChangeAddressWarningDialog.h"
#include "client/mainform/TfOptions.h"
#include "client/shell/TfProxySetup.h"
#include "client/shell/hvGraphics.h"
#include "tests/support/TestEnvironment.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/shell/ShellSettingsPart.h"

using namespace plugintest;

namespace {

class PluginsPage : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        fChatClient = &c();
        c().shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Registry, false);
        // The dialog's icons come from the program's own graphic packs, loaded at start-up as
        // the program loads them.
        MainGraphics.LoadGraphicPacks(testenv::programFolder());
        proxy = new TfProxySetup;
        fProxySetup = proxy;
        warning = new TfChangeAddressWarningDialog;
        fChangeAddressWarningDialog = warning;
        options = new TfOptions;
        fOptions = options;
    }
    void TearDown() override
    {
        delete options;
        fOptions = nullptr;
        delete warning;
        fChangeAddressWarningDialog = nullptr;
        delete proxy;
        fProxySetup = nullptr;
        MainGraphics.Cleanup();
        MainGraphics.ProgramFolder.clear();
        fChatClient = nullptr;
        PluginTest::TearDown();
    }
    int TreeNodes() const
    {
        int n = 0;
        for (QTreeWidgetItemIterator it(options->tvOptions); *it; ++it)
            ++n;
        return n;
    }
    QStringList Rows() const
    {
        QStringList out;
        for (int i = 0; i < options->lvPlugins->count(); ++i)
            out << options->lvPlugins->item(i)->text() + QLatin1Char('/')
                       + QString::number(options->lvPlugins->item(i)->data(Qt::UserRole).toInt());
        return out;
    }
    QString Buttons() const
    {
        QString out;
        for (QPushButton* b : {options->btStartPlugin, options->btStopPlugin, options->btConfigurePlugin,
                               options->btAboutPlugin})
            out += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }

    TfProxySetup* proxy = nullptr;
    TfChangeAddressWarningDialog* warning = nullptr;
    TfOptions* options = nullptr;
};

TEST_F(PluginsPage, HiddenWithoutPluginsShownWithThem)
{
    options->show();
    const int without = TreeNodes();
    EXPECT_EQ(options->lvPlugins->count(), 0);
    options->hide();
    Install(QStringLiteral("notes.hvplug"));
    options->show();
    EXPECT_EQ(TreeNodes(), without + 1);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Sample notes.hvplug/0")});
    options->hide();
    QFile::remove(PathOf(QStringLiteral("notes.hvplug")));
    options->show();
    EXPECT_EQ(TreeNodes(), without);
    options->hide();
}

TEST_F(PluginsPage, StartStopConfigureAboutThroughTheButtons)
{
    Install(QStringLiteral("a.hvplug"));
    Install(QStringLiteral("b-bare.hvplug"), false);
    options->show();
    ASSERT_EQ(Rows(), (QStringList{QStringLiteral("Sample a.hvplug/0"), QStringLiteral("Sample b-bare.hvplug/0")}));
    EXPECT_EQ(Buttons(), QStringLiteral("0000"));

    options->lvPlugins->setCurrentRow(0);
    EXPECT_EQ(Buttons(), QStringLiteral("1000"));
    QTest::mouseClick(options->btStartPlugin, Qt::LeftButton);
    EXPECT_TRUE(IsLoaded(QStringLiteral("a.hvplug")));
    EXPECT_EQ(Rows().first(), QStringLiteral("Sample a.hvplug/1"));
    EXPECT_EQ(Buttons(), QStringLiteral("0111"));
    EXPECT_TRUE(StartedInIni(QStringLiteral("a.hvplug"), false));
    SamplePluginState* a = Sample(QStringLiteral("a.hvplug"));
    // The plug-in's own windows come up, each saying whose it is.
    auto shownWindow = [](const char* name) -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        return nullptr;
    };
    QTest::mouseClick(options->btConfigurePlugin, Qt::LeftButton);
    QWidget* settings = shownWindow("sampleOptions");
    ASSERT_NE(settings, nullptr) << "Configure showed no window";
    EXPECT_TRUE(settings->findChild<QLabel*>(QStringLiteral("text"))->text().contains(QStringLiteral("Sample a.hvplug")));
    settings->close();
    QTest::mouseClick(options->btAboutPlugin, Qt::LeftButton);
    QTest::mouseClick(options->btAboutPlugin, Qt::LeftButton);
    QWidget* about = shownWindow("sampleAbout");
    ASSERT_NE(about, nullptr) << "About showed no window";
    EXPECT_TRUE(about->windowTitle().contains(QStringLiteral("Sample a.hvplug")));
    EXPECT_EQ(a->optionsShown, 1);
    EXPECT_EQ(a->aboutShown, 2);

    // Without its own windows Configure and About stay off while it runs.
    options->lvPlugins->setCurrentRow(1);
    QTest::mouseClick(options->btStartPlugin, Qt::LeftButton);
    EXPECT_EQ(Buttons(), QStringLiteral("0100"));

    options->lvPlugins->setCurrentRow(0);
    QTest::mouseClick(options->btStopPlugin, Qt::LeftButton);
    EXPECT_FALSE(IsLoaded(QStringLiteral("a.hvplug")));
    EXPECT_EQ(shownWindow("sampleAbout"), nullptr) << "a stopped plug-in leaves no window behind";
    EXPECT_EQ(Rows().first(), QStringLiteral("Sample a.hvplug/0"));
    EXPECT_EQ(Buttons(), QStringLiteral("1000"));
    EXPECT_FALSE(StartedInIni(QStringLiteral("a.hvplug"), true));

    // The next showing rescans and keeps what runs.
    options->hide();
    options->show();
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Sample a.hvplug/0"), QStringLiteral("Sample b-bare.hvplug/1")}));
    // With the shipped English texts the page reads as a user sees it.
    options->hide();
    ASSERT_TRUE(c().languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng")));
    ApplyLanguageToForms(QStringLiteral("English"));
    options->show();
    QTreeWidget* tree = options->tvOptions;
    QTreeWidgetItem* node = tree->topLevelItem(tree->topLevelItemCount() - 1);
    EXPECT_EQ(node->text(0), QStringLiteral("Plug-ins"));
    tree->setCurrentItem(node);
    options->lvPlugins->setCurrentRow(1);
    EXPECT_EQ(options->btStartPlugin->text(), QStringLiteral("Start"));
    EXPECT_EQ(options->btStopPlugin->text(), QStringLiteral("Stop"));
    // HALVENOR_SCREENSHOT_DIR keeps a picture of the page for people to look at.
    const QString shots = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        options->grab().save(shots + QStringLiteral("/plugins_page.png"));
    options->hide();
}

TEST_F(PluginsPage, APluginThatFailsToStartShowsTheMessageAndStaysStopped)
{
    Install(QStringLiteral("x-nostart.hvplug"));
    QStringList boxes;
    SetMessageBoxHook([&](const sShownMessageBox& box) {
        boxes << box.text;
        return mbResultOK;
    });
    options->show();
    options->lvPlugins->setCurrentRow(0);
    QTest::mouseClick(options->btStartPlugin, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("Plugins#4|%SERV%|%CODE%|x-nostart.hvplug|%NUM%|%CHAN%"));
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Sample x-nostart.hvplug/0")});
    EXPECT_FALSE(QFile::exists(c().foundationPart().DataFolder + QStringLiteral("Config/Plugins.ini")));
    options->hide();
}

}  // namespace
