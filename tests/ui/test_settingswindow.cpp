/*
 * Tests SettingsWindow: the defaults it shows with no configuration file, and that each change to
 * a control writes the configuration file at once and emits settingsSaved. It also covers the
 * background picture rules: size in KB rounded up, refusal above 200 KB, refresh, opening the
 * folder and copying a chosen file in. Each test builds its own UiTestEnv, and the helpers read
 * that environment's configuration file back as trimmed key=value lines and create background
 * files of an exact byte size. Dialogs are driven through Dialogs::Script, so error texts, colour
 * answers and file answers are set and checked without real dialogs. The helpers find named child
 * controls and pick combo box entries as a user does.
 */
#include "TestSupport.h"

#include "ui/common/AutoLabel.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ShellOpen.h"
#include "ui/common/WidgetHelpers.h"
#include "ui/draw/DrawScreen.h"
#include "ui/prizes/PrizeEditDialog.h"
#include "ui/settings/ColorBox.h"
#include "ui/settings/SettingsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Compared literally with the recorded error dialog texts.
const QString kTooBig = QStringLiteral("背景图片不能大于 200 KB！");

// qFatal stops the whole run, since every caller would dereference a null control.
template <typename T> T* control(QWidget& window, const char* name) {
    T* w = window.findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}
QLineEdit* edit(QWidget& w, const char* name) {
    return control<QLineEdit>(w, name);
}
QComboBox* list(QWidget& w, const char* name) {
    return control<QComboBox>(w, name);
}
ColorBox* colors(QWidget& w, const char* name) {
    return control<ColorBox>(w, name);
}
QLabel* label(QWidget& w, const char* name) {
    return control<QLabel>(w, name);
}
QPushButton* button(QWidget& w, const char* name) {
    return control<QPushButton>(w, name);
}

// Item texts in list order, as shown to the user.
QStringList entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Picks an entry the way the user does: the list changes, then reports the choice.
void choose(QComboBox* box, const QString& text) {
    // Exact and case-sensitive, so similar entries are never picked by mistake.
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A failed QVERIFY2 returns from this helper only; the calling test carries on.
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, and tests that use choose rely on the window
    // reacting to activated.
    Q_EMIT box->activated(index);
}

QString backgroundDir(const TestEnv& env) {
    return env.dataDir() + QStringLiteral("背景图片/");
}

// resize gives a file of exactly bytes, so the KB rounding can be tested without real image data.
void makeBackground(const TestEnv& env, const QString& name, qint64 bytes) {
    QDir().mkpath(backgroundDir(env));
    QFile f(backgroundDir(env) + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(bytes));
}

// Every "key=value" line of the file, in order.
QStringList configLines(const TestEnv& env) {
    // Blank lines are dropped, and trimming removes spaces and any '\r' from CRLF line ends before
    // lines are compared.
    QStringList lines = env.readConfig().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& l : lines)
        l = l.trimmed();
    return lines;
}

// The prefix match ignores case, so a key stored in other case is still found; the first matching
// line wins.
QString configValue(const TestEnv& env, const QString& key) {
    for (const QString& l : configLines(env))
        if (l.startsWith(key + QLatin1Char('='), Qt::CaseInsensitive))
            return l.mid(key.size() + 1);
    // A marker text, so a key that is absent differs from one stored with an empty value.
    return QStringLiteral("<missing>");
}

QStringList errors() {
    return Dialogs::Script::texts(Dialogs::Kind::Error);
}

// The names' font when none is set: "宋体", or the installed Chinese font
// where "宋体" is not installed.
QString luckyDefaultFont() {
    // The installed fallback is used only when "宋体" is missing and a fallback exists.
    return QFontDatabase::hasFamily(QStringLiteral("宋体")) || cjkFallbackFamily().isEmpty()
               ? QStringLiteral("宋体")
               : cjkFallbackFamily();
}

// The file with no configuration after a save that changed nothing.
QStringList defaultKeys() {
    // configLines is compared with this list entry by entry, so the order, the spelling and the
    // case of every key must match what the window writes. With the section line this makes 21
    // lines, and index 2 is MainTitle.
    return {
        QStringLiteral("[Main]"),
        QStringLiteral("BackgroundPic="),
        QStringLiteral("MainTitle=Quorva抽奖软件"),
        QStringLiteral("MainTitleFont=宋体"),
        QStringLiteral("MainTitleFontSize=30"),
        QStringLiteral("MainTitleFontColor=clWhite"),
        QStringLiteral("MainTitleTop=0"),
        QStringLiteral("MainTitleBottom=0"),
        QStringLiteral("MainTitleLeft=0"),
        QStringLiteral("MainTitleRight=0"),
        QStringLiteral("SubTitle=抽奖仪式"),
        QStringLiteral("SubTitleFont=宋体"),
        QStringLiteral("SubTitleFontSize=25"),
        QStringLiteral("SubTitleFontColor=clYellow"),
        QStringLiteral("SubTitleTop=0"),
        QStringLiteral("SubTitlebottom=0"),
        QStringLiteral("SubTitleLeft=0"),
        QStringLiteral("SubTitleRight=0"),
        QStringLiteral("LuckyFont=") + luckyDefaultFont(),
        QStringLiteral("LuckyFontSize=30"),
        QStringLiteral("LuckyFontColor=clYellow"),
    };
}

} // namespace

class TestSettingsWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // No configuration file exists, and merely showing the window must not create one.
    void showsItsOwnDefaultsAndWritesNothing() {
        UiTestEnv env;
        SettingsWindow w;
        QCOMPARE(w.objectName(), QStringLiteral("frmSetting"));
        QCOMPARE(w.windowTitle(), QStringLiteral("系统设置"));
        w.show();
        QVERIFY(!w.isModal());
        // No background is chosen at first: no current entry and a size of 0 KB.
        QCOMPARE(list(w, "cbbBackgroundPicList")->currentIndex(), -1);
        QCOMPARE(list(w, "cbbBackgroundPicList")->currentText(), QString());
        QCOMPARE(label(w, "lblFileSize")->text(), QStringLiteral("0 KB"));
        QCOMPARE(label(w, "lblBglMsg")->text(),
                 QStringLiteral("把图片放在【背景图片】文件夹下，图片不能大于 200 "
                                "KB，否则程序会很占系统资源！"));
        // 42 spaces stand for "no save message"; the same text is expected after a refused or
        // failed save.
        QCOMPARE(label(w, "lblMsg")->text(), QString(42, QLatin1Char(' ')));
        QCOMPARE(edit(w, "edtMainTitle")->text(), QStringLiteral("Quorva抽奖软件"));
        QCOMPARE(edit(w, "edtSubTitle")->text(), QStringLiteral("抽奖仪式"));
        QVERIFY(edit(w, "edtMainTitle")->font().bold());
        for (const char* font : {"cbbMainTitleFont", "cbbSubTitleFont"})
            QCOMPARE(list(w, font)->currentText(), QStringLiteral("宋体"));
        QCOMPARE(list(w, "cbbLuckyFont")->currentText(), luckyDefaultFont());
        QCOMPARE(list(w, "cbbMainTitleFontSize")->currentText(), QStringLiteral("30"));
        QCOMPARE(list(w, "cbbSubTitleFontSize")->currentText(), QStringLiteral("25"));
        QCOMPARE(list(w, "cbbLuckyFontSize")->currentText(), QStringLiteral("30"));
        QCOMPARE(colors(w, "clrbxMainTitleFontColor")->colorText(), QStringLiteral("clWhite"));
        QCOMPARE(colors(w, "clrbxSubTitleFontColor")->colorText(), QStringLiteral("clYellow"));
        QCOMPARE(colors(w, "clrbxLuckyFontColor")->colorText(), QStringLiteral("clYellow"));
        // Four sides for two areas give eight margin boxes, each paired with an UpDown of the
        // matching name.
        for (const char* side : {"Top", "Bottom", "Left", "Right"}) {
            for (const char* area : {"MainTitle", "SubTitle"}) {
                auto* box = w.findChild<QLineEdit*>(QStringLiteral("edt") + QLatin1String(area) +
                                                    QLatin1String(side));
                QVERIFY(box);
                QCOMPARE(box->text(), QStringLiteral("0"));
                QVERIFY(w.findChild<UpDown*>(QStringLiteral("ud") + QLatin1String(area) +
                                             QLatin1String(side)));
            }
        }
        QVERIFY(button(w, "btnSave")->isDefault());
        QCOMPARE(button(w, "btnSave")->text(), QStringLiteral("应用"));
        QCOMPARE(button(w, "btnCancel")->text(), QStringLiteral("关闭"));
        QCOMPARE(button(w, "btnRefreshBackgroundPicList")->text(), QStringLiteral("刷新图片列表"));
        QCOMPARE(button(w, "btnOpenBackgroundFolder")->text(), QStringLiteral("打开图片夹"));
        // Colour boxes: the custom entry, then the 52 names.
        QCOMPARE(colors(w, "clrbxLuckyFontColor")->count(), 53);
        QVERIFY(!QFile::exists(env.configPath()));
        QVERIFY(errors().isEmpty());
    }

    void sizeListsHoldFifteenToSeventyAfterEveryShowing() {
        UiTestEnv env;
        // 12 lies below the list and 70 is its last entry.
        env.writeConfig(QStringLiteral("[Main]\nMainTitleFontSize=12\nLuckyFontSize=70\n"));
        SettingsWindow w;
        QStringList sizes;
        for (int s = 15; s <= 70; ++s)
            sizes << QString::number(s);
        // The three showings check that each showing refills the size lists rather than adding to
        // them.
        for (int showing = 0; showing < 3; ++showing) {
            w.show();
            for (const char* name :
                 {"cbbMainTitleFontSize", "cbbSubTitleFontSize", "cbbLuckyFontSize"}) {
                QCOMPARE(entries(list(w, name)), sizes);
                // Not editable, so only the listed sizes can be chosen.
                QVERIFY(!list(w, name)->isEditable());
            }
            w.hide();
        }
        w.show();
        // "12" is no entry: the list stays at its first one, and a save writes that.
        QCOMPARE(list(w, "cbbMainTitleFontSize")->currentText(), QStringLiteral("15"));
        QCOMPARE(list(w, "cbbLuckyFontSize")->currentText(), QStringLiteral("70"));
        // Showing did not rewrite the file; only the save below replaces 12 with the shown 15.
        QCOMPARE(configValue(env, "MainTitleFontSize"), QStringLiteral("12"));
        button(w, "btnSave")->click();
        QCOMPARE(configValue(env, "MainTitleFontSize"), QStringLiteral("15"));
    }

    void oneTypedCharacterWritesAllKeysAndRelaysTheDrawScreen() {
        UiTestEnv env;
        DrawScreen main(testStore());
        main.show();
        SettingsWindow w(&main);
        // This connection is what makes a save reload the draw screen's layout.
        connect(&w, &SettingsWindow::settingsSaved, &main, &DrawScreen::loadScreenLayout);
        QSignalSpy saved(&w, &SettingsWindow::settingsSaved);
        w.show();
        QCOMPARE(child<AutoLabel>(main, "lblMainTitle")->rawText(),
                 QStringLiteral("Quorva抽奖软件"));
        // One keystroke is enough to write the whole file: from none to all 21 default lines, with
        // the new title.
        QTest::keyClicks(edit(w, "edtMainTitle"), QStringLiteral("X"));

        QStringList expected = defaultKeys();
        expected[2] = QStringLiteral("MainTitle=Quorva抽奖软件X");
        QCOMPARE(configLines(env), expected);
        QCOMPARE(saved.count(), 1);
        // The message carries the save time as hh:mm:ss and ends with a space.
        QVERIFY2(QRegularExpression(QStringLiteral("^在 \\d\\d:\\d\\d:\\d\\d 保存成功！ $"))
                     .match(label(w, "lblMsg")->text())
                     .hasMatch(),
                 qPrintable(label(w, "lblMsg")->text()));
        // The draw screen now follows this window's values.
        QCOMPARE(child<AutoLabel>(main, "lblMainTitle")->rawText(),
                 QStringLiteral("Quorva抽奖软件X"));
        QCOMPARE(child<AutoLabel>(main, "lblMainTitle")->font().pointSize(), 30);
        QCOMPARE(child<AutoLabel>(main, "lblMainTitle")->font().family(), QStringLiteral("宋体"));
        QCOMPARE(child<AutoLabel>(main, "lblSubTitle")->font().pointSize(), 25);
        QCOMPARE(child<AutoLabel>(main, "lblLucky")->font().pointSize(), 30);
        // "宋体" is not installed here: it draws in an installed Chinese font.
        if (!QFontDatabase::hasFamily(QStringLiteral("宋体"))) {
            QVERIFY(!cjkFallbackFamily().isEmpty());
            QCOMPARE(QFontInfo(child<AutoLabel>(main, "lblMainTitle")->font()).family(),
                     cjkFallbackFamily());
        }
    }

    void everyKindOfControlSavesWhenChanged() {
        UiTestEnv env;
        SettingsWindow w;
        w.show();
        const QString font = QFontDatabase::families().value(0);
        // The font and size lists are changed here through setCurrentIndex alone, so they must
        // save on a change of the current index; the colour box is driven through choose.
        list(w, "cbbLuckyFont")->setCurrentIndex(list(w, "cbbLuckyFont")->findText(font));
        QCOMPARE(configValue(env, "LuckyFont"), font);
        list(w, "cbbSubTitleFontSize")
            ->setCurrentIndex(list(w, "cbbSubTitleFontSize")->findText("44"));
        QCOMPARE(configValue(env, "SubTitleFontSize"), QStringLiteral("44"));
        choose(colors(w, "clrbxSubTitleFontColor"), QStringLiteral("白色"));
        QCOMPARE(configValue(env, "SubTitleFontColor"), QStringLiteral("clWhite"));
        QTest::keyClicks(edit(w, "edtSubTitleBottom"), QStringLiteral("7"));
        // "7" typed after the default "0" is stored as typed, "07", not as a number.
        QCOMPARE(configValue(env, "SubTitleBottom"), QStringLiteral("07"));
        edit(w, "edtSubTitle")->setText(QStringLiteral("年会"));
        QCOMPARE(configValue(env, "SubTitle"), QStringLiteral("年会"));
        // One step of the up button takes the margin from 0 to 1.
        control<QToolButton>(*w.findChild<UpDown*>("udMainTitleLeft"), "btnUp")->click();
        QCOMPARE(configValue(env, "MainTitleLeft"), QStringLiteral("1"));
        // Still 21 lines: repeated saves replace keys and never add them twice.
        QCOMPARE(configLines(env).size(), 21);
        QVERIFY(errors().isEmpty());
    }

    // The saved title is trimmed while the box keeps its blanks until the next showing reloads it
    // from the file.
    void titlesAreStoredTrimmedButTheBoxKeepsItsBlanks() {
        UiTestEnv env;
        SettingsWindow w;
        w.show();
        edit(w, "edtMainTitle")->setText(QStringLiteral("  新年晚会  "));
        QCOMPARE(configValue(env, "MainTitle"), QStringLiteral("新年晚会"));
        // The raw file shows that no blanks are left at the end of the line either.
        QVERIFY(env.readConfig().contains(QStringLiteral("\nMainTitle=新年晚会\n")));
        QCOMPARE(edit(w, "edtMainTitle")->text(), QStringLiteral("  新年晚会  "));
        w.hide();
        w.show();
        QCOMPARE(edit(w, "edtMainTitle")->text(), QStringLiteral("新年晚会"));
    }

    // Sizes are whole KB rounded up: 1 byte gives 1 KB, 1025 bytes give 2 KB and 204801 bytes give
    // 201 KB.
    void backgroundSize_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("kb");
        QTest::newRow("empty file") << qint64(0) << qint64(0);
        QTest::newRow("1 byte") << qint64(1) << qint64(1);
        QTest::newRow("1024") << qint64(1024) << qint64(1);
        QTest::newRow("1025") << qint64(1025) << qint64(2);
        QTest::newRow("204800") << qint64(204800) << qint64(200);
        QTest::newRow("204801") << qint64(204801) << qint64(201);
    }
    void backgroundSize() {
        QFETCH(qint64, bytes);
        QFETCH(qint64, kb);
        UiTestEnv env;
        makeBackground(env, QStringLiteral("bg.jpg"), bytes);
        SettingsWindow w;
        // The name is taken within the background folder; a missing file or an empty name gives 0.
        QCOMPARE(w.backgroundSizeKB(QStringLiteral("bg.jpg")), kb);
        QCOMPARE(w.backgroundSizeKB(QStringLiteral("missing.jpg")), qint64(0));
        QCOMPARE(w.backgroundSizeKB(QString()), qint64(0));
    }

    // Exactly 200 KB is accepted; one byte more rounds up to 201 KB and is refused.
    void backgroundOver200KBIsRefusedWhileSelected_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("204800 bytes") << qint64(204800) << true;
        QTest::newRow("204801 bytes") << qint64(204801) << false;
    }
    void backgroundOver200KBIsRefusedWhileSelected() {
        QFETCH(qint64, bytes);
        QFETCH(bool, accepted);
        UiTestEnv env;
        makeBackground(env, QStringLiteral("big.jpg"), bytes);
        makeBackground(env, QStringLiteral("small.png"), 10);
        SettingsWindow w;
        QSignalSpy saved(&w, &SettingsWindow::settingsSaved);
        w.show();
        // The default background entry comes first; the folder's files may come in any order, so
        // they are sorted before comparing.
        QStringList files = entries(list(w, "cbbBackgroundPicList"));
        QCOMPARE(files.takeFirst(), QStringLiteral("默认背景"));
        files.sort();
        QCOMPARE(files, QStringList({"big.jpg", "small.png"}));
        choose(list(w, "cbbBackgroundPicList"), QStringLiteral("big.jpg"));
        QCOMPARE(label(w, "lblFileSize")->text(),
                 accepted ? QStringLiteral("200 KB") : QStringLiteral("201 KB"));
        if (accepted) {
            QVERIFY(errors().isEmpty());
            QCOMPARE(configValue(env, "BackgroundPic"), QStringLiteral("big.jpg"));
            QCOMPARE(saved.count(), 1);
            return;
        }
        // One error dialog when the picture is chosen, with its own caption.
        QCOMPARE(errors(), QStringList({kTooBig}));
        QCOMPARE(Dialogs::Script::log().first().caption, QStringLiteral("错误"));
        // Every later change, and 应用, is refused while it stays selected.
        QTest::keyClicks(edit(w, "edtMainTitle"), QStringLiteral("X"));
        button(w, "btnSave")->click();
        QCOMPARE(errors(), QStringList({kTooBig, kTooBig, kTooBig}));
        QVERIFY(!QFile::exists(env.configPath()));
        QCOMPARE(label(w, "lblMsg")->text(), QString(42, QLatin1Char(' ')));
        QCOMPARE(saved.count(), 0);
        // A smaller picture unblocks saving; the title typed meanwhile goes along.
        choose(list(w, "cbbBackgroundPicList"), QStringLiteral("small.png"));
        QCOMPARE(configValue(env, "BackgroundPic"), QStringLiteral("small.png"));
        QCOMPARE(configValue(env, "MainTitle"), QStringLiteral("Quorva抽奖软件X"));
        // 10 bytes round up to 1 KB.
        QCOMPARE(label(w, "lblFileSize")->text(), QStringLiteral("1 KB"));
        QCOMPARE(saved.count(), 1);
    }

    void refreshLeavesNoBackgroundChosen() {
        UiTestEnv env;
        makeBackground(env, QStringLiteral("a.png"), 2000);
        env.writeConfig(QStringLiteral("[Main]\nBackgroundPic=a.png\n"));
        SettingsWindow w;
        w.show();
        QCOMPARE(list(w, "cbbBackgroundPicList")->currentText(), QStringLiteral("a.png"));
        QCOMPARE(label(w, "lblFileSize")->text(), QStringLiteral("2 KB"));
        makeBackground(env, QStringLiteral("b.png"), 10);
        // Refresh refills the list and leaves nothing selected; the size label and the file stay
        // as they were until the next save.
        button(w, "btnRefreshBackgroundPicList")->click();
        QCOMPARE(list(w, "cbbBackgroundPicList")->count(), 3); // with "默认背景"
        QCOMPARE(list(w, "cbbBackgroundPicList")->currentIndex(), -1);
        QCOMPARE(label(w, "lblFileSize")->text(), QStringLiteral("2 KB")); // left as it was
        QVERIFY(env.readConfig().contains(QStringLiteral("BackgroundPic=a.png")));
        // With nothing selected the save writes an empty BackgroundPic and the label drops to 0
        // KB.
        button(w, "btnSave")->click();
        QCOMPARE(configValue(env, "BackgroundPic"), QString());
        QCOMPARE(label(w, "lblFileSize")->text(), QStringLiteral("0 KB"));
    }

    void openFolderShowsTheBackgroundFolder() {
        UiTestEnv env;
        QStringList opened;
        // The hook records the path instead of opening a real folder window.
        setShellOpenHook([&](const QString& path) { opened << path; });
        SettingsWindow w;
        w.show();
        button(w, "btnOpenBackgroundFolder")->click();
        // Cleared before the checks, so the hook no longer refers to opened, a local of this test.
        setShellOpenHook(nullptr);
        QCOMPARE(opened, QStringList({env.dir() + QStringLiteral("/Data/背景图片/")}));
    }

    // Stored colour texts: names in any case are shown in their own spelling, role colours and "$"
    // values are kept, a number matching a named colour is shown by that name, and anything else,
    // empty included, falls back to clWhite.
    void storedColours_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name") << "clYellow"
                              << "clYellow";
        QTest::newRow("name in other case") << "CLRED"
                                            << "clRed";
        QTest::newRow("role colour") << "clBtnFace"
                                     << "clBtnFace";
        QTest::newRow("number of a named colour") << "255"
                                                  << "clRed";
        QTest::newRow("custom") << "$00123456"
                                << "$00123456";
        QTest::newRow("neither name nor number") << "banana"
                                                 << "clWhite";
        QTest::newRow("empty") << ""
                               << "clWhite";
    }
    void storedColours() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        UiTestEnv env;
        env.writeConfig(QStringLiteral("[Main]\nMainTitleFontColor=") + stored + "\n");
        DrawScreen main(testStore());
        // The same configuration text is loaded by the draw screen first.
        main.show(); // the draw screen copes with the same text
        SettingsWindow w;
        w.show();
        ColorBox* box = colors(w, "clrbxMainTitleFontColor");
        QCOMPARE(box->colorText(), shown);
        // Entry 0, the custom entry, is current only for "$" values.
        QCOMPARE(box->currentIndex() == 0, shown.startsWith('$')); // the custom entry
        button(w, "btnSave")->click();
        // The save writes the shown text, so an unreadable stored value is replaced in the file.
        QCOMPARE(configValue(env, "MainTitleFontColor"), shown);
        QVERIFY(errors().isEmpty());
    }

    void customColourComesFromTheColourDialog() {
        UiTestEnv env;
        SettingsWindow w;
        w.show();
        ColorBox* box = colors(w, "clrbxLuckyFontColor");
        // No colour means the dialog was cancelled: the box goes back to its previous colour and
        // nothing is written.
        Dialogs::Script::answerColor(std::nullopt); // Cancel
        choose(box, QStringLiteral("自定义..."));
        QCOMPARE(box->colorText(), QStringLiteral("clYellow"));
        QVERIFY(!QFile::exists(env.configPath()));
        QCOMPARE(Dialogs::Script::log().size(), 1);
        QCOMPARE(Dialogs::Script::log().first().kind, Dialogs::Kind::Color);
        // The dialog opens with the box's current colour, yellow here.
        QCOMPARE(Dialogs::Script::log().first().text, QStringLiteral("#ffff00"));

        Dialogs::Script::answerColor(QColor(0x12, 0x34, 0x56));
        choose(box, QStringLiteral("自定义..."));
        // Red 0x12, green 0x34 and blue 0x56 are written after "$00" with blue first: 56, 34, 12.
        QCOMPARE(configValue(env, "LuckyFontColor"), QStringLiteral("$00563412"));
        // A colour that has a name is stored by its name.
        Dialogs::Script::answerColor(QColor(Qt::white));
        choose(box, QStringLiteral("自定义..."));
        QCOMPARE(configValue(env, "LuckyFontColor"), QStringLiteral("clWhite"));
        // The box then shows the named entry instead of the custom one.
        QCOMPARE(box->currentText(), QStringLiteral("白色"));
    }

    // A family that is not installed is listed and shown, and a save keeps it unchanged.
    void fontNotInstalledIsShownAndKept() {
        UiTestEnv env;
        env.writeConfig(QStringLiteral("[Main]\nSubTitleFont=NoSuchFont Pro\n"));
        SettingsWindow w;
        w.show();
        QComboBox* font = list(w, "cbbSubTitleFont");
        QCOMPARE(font->currentText(), QStringLiteral("NoSuchFont Pro"));
        button(w, "btnSave")->click();
        QCOMPARE(configValue(env, "SubTitleFont"), QStringLiteral("NoSuchFont Pro"));
        // Once an installed family is stored the stand-in entry goes away.
        const QString installed = QFontDatabase::families().value(0);
        // Written straight to the file; hiding and showing again reloads it.
        env.writeConfig(QStringLiteral("[Main]\nSubTitleFont=") + installed + "\n");
        w.hide();
        w.show();
        QCOMPARE(font->currentText(), installed);
        QVERIFY(font->findText(QStringLiteral("NoSuchFont Pro")) < 0);
        // "宋体" is listed only when it is installed.
        QVERIFY(font->findText(QStringLiteral("宋体")) < 0 ||
                QFontDatabase::hasFamily(QStringLiteral("宋体")));
    }

    void marginBoxesTakeDigitsOnly() {
        UiTestEnv env;
        SettingsWindow w;
        w.show();
        QLineEdit* top = edit(w, "edtMainTitleTop");
        // None of these characters is a digit, so the text stays "0" and nothing is saved.
        QTest::keyClicks(top, QStringLiteral("a-x "));
        QCOMPARE(top->text(), QStringLiteral("0"));
        QVERIFY(!QFile::exists(env.configPath()));
        QTest::keyClick(top, Qt::Key_Backspace);
        // Backspace removes the "0", so the typed text becomes "85" and is stored as typed even
        // though it lies above the spinner's range.
        QTest::keyClicks(top, QStringLiteral("85"));
        QCOMPARE(configValue(env, "MainTitleTop"), QStringLiteral("85"));
        QTest::keyClick(top, Qt::Key_Up); // the spinner's range ends at 70
        QCOMPARE(configValue(env, "MainTitleTop"), QStringLiteral("70"));
    }

    void existingLowerCaseKeyIsRewrittenInPlace() {
        UiTestEnv env;
        // A known key in lower case, plus a key the window does not use.
        env.writeConfig(QStringLiteral("[Main]\nsubtitlebottom=12\nOther=x\n"));
        SettingsWindow w;
        w.show();
        QCOMPARE(edit(w, "edtSubTitleBottom")->text(), QStringLiteral("12"));
        button(w, "btnSave")->click();
        const QStringList lines = configLines(env);
        QCOMPARE(lines.filter(QStringLiteral("subtitlebottom="), Qt::CaseInsensitive),
                 QStringList({"subtitlebottom=12"}));
        // The key keeps its spelling and its place as the second line.
        QCOMPARE(lines.value(1), QStringLiteral("subtitlebottom=12"));
        QVERIFY(lines.contains(QStringLiteral("Other=x")));
        // 22 lines: the 21 default lines, with the lower-case key replacing its own, plus Other=x.
        QCOMPARE(lines.size(), 22);
    }

    void saveFailureShowsTheErrorKindAndText() {
        UiTestEnv env;
        // A folder at the file's path makes writing fail.
        QVERIFY(QDir().mkpath(env.configPath())); // a folder where the file should be
        SettingsWindow w;
        QSignalSpy saved(&w, &SettingsWindow::settingsSaved);
        w.show();
        button(w, "btnSave")->click();
        // The text names the exception class, the first key that could not be written and the file
        // path in native separators.
        QCOMPARE(errors(),
                 QStringList({QStringLiteral("异常类名 Exception class：ConfigWriteError\n"
                                             "异常信息 Exception Information：无法把 "
                                             "BackgroundPic 写入配置文件 ") +
                              QDir::toNativeSeparators(env.dir() + "Data/Config.ini")}));
        // A failed save leaves the message blank and emits no settingsSaved.
        QCOMPARE(label(w, "lblMsg")->text(), QString(42, QLatin1Char(' ')));
        QCOMPARE(saved.count(), 0);
    }

    // The stage's own settings: each written the moment it changes, and the
    // draw screen told at once.
    void stageSettingsSaveWhenChanged() {
        UiTestEnv env;
        SettingsWindow w;
        QSignalSpy saved(&w, &SettingsWindow::settingsSaved);
        w.show();
        ColorBox* winner = colors(w, "clrbxLuckyWinnerColor");
        auto* numbers = control<QCheckBox>(w, "chkMaskNumbers");
        auto* names = control<QCheckBox>(w, "chkMaskNames");
        // A spin box, although its name starts with "ud".
        auto* speed = control<QSpinBox>(w, "udResultsScrollSpeed");
        QCOMPARE(winner->colorText(), QStringLiteral("clWhite"));
        QVERIFY(!numbers->isChecked() && !names->isChecked());
        QCOMPARE(speed->value(), 250);
        // Showing the defaults writes nothing.
        QVERIFY(!QFile::exists(env.configPath()));

        choose(winner, QStringLiteral("红色"));
        QCOMPARE(configValue(env, "LuckyWinnerColor"), QStringLiteral("clRed"));
        numbers->click();
        QCOMPARE(configValue(env, "MaskNumbers"), QStringLiteral("1"));
        names->click();
        QCOMPARE(configValue(env, "MaskNames"), QStringLiteral("1"));
        speed->setValue(300);
        QCOMPARE(configValue(env, "ResultsScrollSpeed"), QStringLiteral("300"));
        // One settingsSaved for each change.
        QCOMPARE(saved.count(), 4);
        // Unlike the title controls, these changes write only their own key, so the file has the
        // section line and four keys.
        QCOMPARE(configLines(env).size(), 5); // the section and the four keys only

        // Shown again: the stored values.
        w.hide();
        w.show();
        QCOMPARE(winner->colorText(), QStringLiteral("clRed"));
        QVERIFY(numbers->isChecked() && names->isChecked());
        QCOMPARE(speed->value(), 300);
        // Showing again reads the stored values and emits nothing.
        QCOMPARE(saved.count(), 4);
    }

    // "观众屏幕" lists the connected screens; the choice is kept by name,
    // also for a projector that is not connected now.
    void audienceScreenIsChosenByName() {
        UiTestEnv env;
        SettingsWindow w;
        QSignalSpy saved(&w, &SettingsWindow::settingsSaved);
        w.show();
        auto* screens = control<QComboBox>(w, "cbbAudienceScreen");
        const QList<QScreen*> connected = QGuiApplication::screens();
        // Entry 0 means no chosen screen and has empty data; entries 1 and up each list one
        // connected screen.
        QCOMPARE(screens->count(), 1 + connected.size());
        QCOMPARE(screens->currentIndex(), 0);
        QCOMPARE(screens->itemData(0).toString(), QString());
        const QString name = connected.first()->name();
        QVERIFY(screens->itemText(1).startsWith(QStringLiteral("屏幕 1：") + name));
        // Setting the index and emitting activated is the user's choice; the screen's name is what
        // gets stored.
        screens->setCurrentIndex(1);
        Q_EMIT screens->activated(1);
        QCOMPARE(configValue(env, "AudienceScreen"), name);
        QCOMPARE(saved.count(), 1);

        env.writeConfig("[Main]\nAudienceScreen=HDMI-7\n");
        w.hide();
        w.show();
        // A stored name with no connected screen gets one extra entry, marked as not connected,
        // and becomes current.
        QCOMPARE(screens->count(), 2 + connected.size());
        QCOMPARE(screens->currentText(), QStringLiteral("HDMI-7（未连接）"));
    }

    // Colours are listed by Chinese names; what is stored stays the name of
    // the configuration.
    void coloursHaveChineseNames() {
        UiTestEnv env;
        SettingsWindow w;
        w.show();
        ColorBox* box = colors(w, "clrbxMainTitleFontColor");
        // Colours are shown by Chinese name, while colorText gives the configuration name.
        QCOMPARE(box->currentText(), QStringLiteral("白色"));
        QCOMPARE(box->colorText(), QStringLiteral("clWhite"));
        const QStringList names = entries(box);
        for (const char* name : {"黑色", "红色", "黄色", "蓝色", "系统：按钮表面"})
            QVERIFY2(names.contains(QString::fromUtf8(name)), name);
        // No entry is shown under a configuration name.
        for (const QString& n : names)
            QVERIFY2(!n.startsWith(QStringLiteral("cl")), qPrintable(n));
        choose(box, QStringLiteral("黄色"));
        QCOMPARE(configValue(env, "MainTitleFontColor"), QStringLiteral("clYellow"));
    }

    void defaultBackgroundEntryReturnsToTheBuiltInPicture() {
        UiTestEnv env;
        makeBackground(env, QStringLiteral("a.png"), 2000);
        env.writeConfig(QStringLiteral("[Main]\nBackgroundPic=a.png\n"));
        SettingsWindow w;
        QSignalSpy back(&w, &SettingsWindow::defaultBackgroundChosen);
        w.show();
        QCOMPARE(list(w, "cbbBackgroundPicList")->itemText(0), QStringLiteral("默认背景"));
        choose(list(w, "cbbBackgroundPicList"), QStringLiteral("默认背景"));
        // The default entry clears BackgroundPic, shows 0 KB and emits defaultBackgroundChosen
        // once.
        QCOMPARE(configValue(env, "BackgroundPic"), QString());
        QCOMPARE(label(w, "lblFileSize")->text(), QStringLiteral("0 KB"));
        QCOMPARE(back.count(), 1);
        QVERIFY(errors().isEmpty());
    }

    void choosePictureCopiesItIntoTheBackgroundFolder() {
        UiTestEnv env;
        QTemporaryDir elsewhere;
        QImage pic(64, 48, QImage::Format_RGB32);
        pic.fill(Qt::darkRed);
        const QString source = elsewhere.path() + QStringLiteral("/舞台.png");
        QVERIFY(pic.save(source));
        SettingsWindow w;
        w.show();
        QCOMPARE(button(w, "btnChooseBackgroundPic")->text(), QStringLiteral("选择图片…"));
        // The scripted file dialog answers with a picture outside the background folder.
        Dialogs::Script::answerOpenFile(source);
        button(w, "btnChooseBackgroundPic")->click();
        // The copy keeps the file's own name, is selected in the list and is saved.
        QVERIFY(QFile::exists(backgroundDir(env) + QStringLiteral("舞台.png")));
        QVERIFY(QFile::exists(source)); // copied, not moved
        QCOMPARE(list(w, "cbbBackgroundPicList")->currentText(), QStringLiteral("舞台.png"));
        QCOMPARE(configValue(env, "BackgroundPic"), QStringLiteral("舞台.png"));

        // The same name again: replaced only when the user says so.
        Dialogs::Script::answerOpenFile(source);
        // Answering no to the question about replacing the file of the same name; the test checks
        // that the question was asked.
        Dialogs::Script::answerYes(false);
        button(w, "btnChooseBackgroundPic")->click();
        QCOMPARE(Dialogs::Script::log().last().kind, Dialogs::Kind::Question);
        // Cancel in the file dialog: nothing happens.
        Dialogs::Script::answerOpenFile(QString());
        button(w, "btnChooseBackgroundPic")->click();
        QCOMPARE(configValue(env, "BackgroundPic"), QStringLiteral("舞台.png"));
        QVERIFY(errors().isEmpty());
    }

    void escClosesAndEnterApplies() {
        UiTestEnv env;
        SettingsWindow w;
        w.show();
        // Escape in any control hides the window without saving.
        QTest::keyClick(list(w, "cbbLuckyFont"), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(!QFile::exists(env.configPath()));
        w.show();
        // Return applies through the default save button, writing the default keys, and the window
        // stays open.
        QTest::keyClick(edit(w, "edtSubTitle"), Qt::Key_Return);
        QCOMPARE(configLines(env), defaultKeys());
        QVERIFY(w.isVisible());
        button(w, "btnCancel")->click();
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "test_settingswindow.moc"
