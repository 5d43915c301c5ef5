/*
 * Builds the settings dialog once, then on each non-spontaneous showing centres it, relists the
 * background folder and reads every control from the configuration. While loadSettings fills the
 * controls, m_loaded is false, so the signals it sets off write nothing; once it is true, any user
 * change is written at once. The twenty title, font and background keys go out together through
 * saveSettings and writeKeys in one file write. The stage keys (winner colour, masks, scroll
 * speed, audience screen) go out one at a time through saveStageKey. A successful write of either
 * kind raises settingsSaved; a failure shows a message box.
 */
#include "ui/settings/SettingsWindow.h"

#include "core/draw/ScreenChoice.h"
#include "core/settings/ColorText.h"
#include "core/settings/IniFile.h"
#include "core/settings/Settings.h"
#include "core/support/AppError.h"
#include "core/support/AsciiText.h"
#include "core/support/ProgramFolder.h"
#include "ui/common/Dialogs.h"
#include "ui/common/FileLists.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/ShellOpen.h"
#include "ui/common/UpDown.h"
#include "ui/common/WidgetHelpers.h"
#include "ui/settings/ColorBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>

namespace {

// Compared with the rounded-up size from backgroundSizeKB: a file of 204800 bytes counts as 200 KB
// and passes, while 204801 bytes counts as 201 KB and is refused.
constexpr qint64 kMaxBackgroundKB = 200;
// The size lists hold every whole size from 15 to 70 inclusive, 56 entries, with "15" at index 0.
constexpr int kFirstFontSize = 15;
constexpr int kLastFontSize = 70;
// Upper bound of each margin spinner; the lower bound passed with it is 0.
constexpr int kMarginStepMax = 70;
const QString kTooBig = QStringLiteral("背景图片不能大于 200 KB！");
// Marks a font-list entry that names a family this system does not have.
constexpr int kNotInstalledRole = Qt::UserRole + 1;
// Marks the background list's "默认背景" entry: the built-in picture.
constexpr int kDefaultBackgroundRole = Qt::UserRole + 2;
// defaultBackgroundSelected tests the role, not this text, so a picture file with the same name is
// still treated as an ordinary file.
const QString kDefaultBackground = QStringLiteral("默认背景");

// A configuration write that did not reach the file.
class ConfigWriteError : public AppError {
public:
    using AppError::AppError;
};

// Every display key with this window's own default.
QString readSetting(const QString& key) {
    return Settings::readText(key, Settings::Reader::SettingsWindow);
}

// Right-aligned so each caption sits against its field in grid column 1.
QLabel* caption(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The caption arrives as a UTF-8 char literal because the button texts are Chinese; the object
// name is plain ASCII.
QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Not editable, so the current text is always one of the entries; saveSettings writes that text as
// it stands.
QComboBox* fixedList(QWidget* parent, const QString& name) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);
    return list;
}

} // namespace

// The installed families must be gathered before buildControls, because fontRow fills each font
// list from m_installedFonts. Families Qt reports as private are left out.
SettingsWindow::SettingsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSetting"));
    setWindowTitle(QStringLiteral("系统设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    for (const QString& family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family))
            m_installedFonts << family;
    buildControls();
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::buildControls() {
    // Background.
    auto* grpBackground = new QGroupBox(QStringLiteral("背景图片"), this);
    m_backgroundPicListCombo = fixedList(grpBackground, QStringLiteral("cbbBackgroundPicList"));
    m_backgroundPicListCombo->setMinimumWidth(220);
    m_fileSizeLabel = new QLabel(QStringLiteral("0 KB"), grpBackground);
    m_fileSizeLabel->setObjectName(QStringLiteral("lblFileSize"));
    m_fileSizeLabel->setMinimumWidth(60);
    m_refreshBackgroundPicListButton =
        button(grpBackground, "btnRefreshBackgroundPicList", "刷新图片列表");
    m_openBackgroundFolderButton = button(grpBackground, "btnOpenBackgroundFolder", "打开图片夹");
    m_chooseBackgroundPicButton = button(grpBackground, "btnChooseBackgroundPic", "选择图片…");
    m_bglMsgLabel = redLabel(
        grpBackground, "lblBglMsg",
        QStringLiteral(
            "把图片放在【背景图片】文件夹下，图片不能大于 200 KB，否则程序会很占系统资源！"));
    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->addWidget(new QLabel(QStringLiteral("背景图片:"), grpBackground));
    backgroundRow->addWidget(m_backgroundPicListCombo, 1);
    backgroundRow->addWidget(m_fileSizeLabel);
    backgroundRow->addWidget(m_refreshBackgroundPicListButton);
    backgroundRow->addWidget(m_openBackgroundFolderButton);
    backgroundRow->addWidget(m_chooseBackgroundPicButton);
    auto* backgroundBox = new QVBoxLayout(grpBackground);
    backgroundBox->addLayout(backgroundRow);
    backgroundBox->addWidget(m_bglMsgLabel);

    // Font, size and colour of one area; the three groups share this row.
    auto fontRow = [this](QWidget* group, QGridLayout* grid, int row, const QString& prefix,
                          QComboBox** font, QComboBox** size, ColorBox** color) {
        *font = fixedList(group, QStringLiteral("cbb") + prefix + QStringLiteral("Font"));
        (*font)->addItems(m_installedFonts);
        (*font)->setMaxVisibleItems(20);
        (*font)->setMinimumWidth(180);
        *size = fixedList(group, QStringLiteral("cbb") + prefix + QStringLiteral("FontSize"));
        (*size)->setMaxVisibleItems(20);
        *color = new ColorBox(group);
        (*color)->setObjectName(QStringLiteral("clrbx") + prefix + QStringLiteral("FontColor"));
        (*color)->setMinimumWidth(170);
        // Names come from the prefix: "MainTitle" gives cbbMainTitleFont, cbbMainTitleFontSize and
        // clrbxMainTitleFontColor. The size list stays empty here; fillSizeList fills it on each
        // load.
        auto* line = new QHBoxLayout;
        line->addWidget(*font, 1);
        line->addSpacing(12);
        line->addWidget(new QLabel(QStringLiteral("字号:"), group));
        line->addWidget(*size);
        line->addSpacing(12);
        line->addWidget(new QLabel(QStringLiteral("颜色:"), group));
        line->addWidget(*color);
        // Column 0 holds the caption and column 1 the whole row, matching the other rows of the
        // same grid.
        grid->addWidget(caption(group, QStringLiteral("字体:")), row, 0);
        grid->addLayout(line, row, 1);
    };
    auto margin = [this](QWidget* group, QHBoxLayout* line, const QString& name,
                         const QString& text, QLineEdit** edit) {
        *edit = new QLineEdit(group);
        (*edit)->setObjectName(QStringLiteral("edt") + name);
        (*edit)->setFixedWidth(50);
        // Each edit is paired with an UpDown over 0 to kMarginStepMax. Its entry in m_marginBoxes
        // is what lets eventFilter apply the digit filter; titleGroup calls this four times per
        // group, for eight edits in all.
        auto* spinner = new UpDown(*edit, 0, kMarginStepMax, group);
        spinner->setObjectName(QStringLiteral("ud") + name);
        m_marginBoxes.insert(*edit);
        line->addWidget(new QLabel(text, group));
        line->addWidget(*edit);
        line->addWidget(spinner);
        line->addSpacing(10);
    };
    // Title text, font row and the four margins of the main title or subtitle.
    auto titleGroup = [&](const QString& groupCaption, const QString& textCaption,
                          const QString& prefix, QLineEdit** title, QComboBox** font,
                          QComboBox** size, ColorBox** color, QLineEdit** top, QLineEdit** bottom,
                          QLineEdit** left, QLineEdit** right) {
        // Layout of a group: row 0 the title text, row 1 the font row, row 2 the four margins.
        auto* group = new QGroupBox(groupCaption, this);
        auto* grid = new QGridLayout(group);
        *title = new QLineEdit(group);
        (*title)->setObjectName(QStringLiteral("edt") + prefix);
        // A copy of the edit's own font with only the weight changed, so family and size stay the
        // platform's.
        QFont bold = (*title)->font();
        bold.setBold(true);
        (*title)->setFont(bold);
        grid->addWidget(caption(group, textCaption), 0, 0);
        grid->addWidget(*title, 0, 1);
        fontRow(group, grid, 1, prefix, font, size, color);
        auto* margins = new QHBoxLayout;
        margin(group, margins, prefix + QStringLiteral("Top"), QStringLiteral("上"), top);
        margin(group, margins, prefix + QStringLiteral("Bottom"), QStringLiteral("下"), bottom);
        margin(group, margins, prefix + QStringLiteral("Left"), QStringLiteral("左"), left);
        margin(group, margins, prefix + QStringLiteral("Right"), QStringLiteral("右"), right);
        // The stretch keeps the four margin boxes packed to the left.
        margins->addStretch();
        grid->addWidget(caption(group, QStringLiteral("区域内边距:")), 2, 0);
        grid->addLayout(margins, 2, 1);
        return group;
    };
    // With prefix "MainTitle" the edits are named edtMainTitle, edtMainTitleTop and so on, and the
    // spinners udMainTitleTop and so on.
    QGroupBox* grpMainTitle = titleGroup(
        QStringLiteral("主标题区"), QStringLiteral("主标题:"), QStringLiteral("MainTitle"),
        &m_mainTitleEdit, &m_mainTitleFontCombo, &m_mainTitleFontSizeCombo, &m_mainTitleFontColorColorBox,
        &m_mainTitleTopEdit, &m_mainTitleBottomEdit, &m_mainTitleLeftEdit, &m_mainTitleRightEdit);
    QGroupBox* grpSubTitle = titleGroup(
        QStringLiteral("副标题区"), QStringLiteral("副标题:"), QStringLiteral("SubTitle"),
        &m_subTitleEdit, &m_subTitleFontCombo, &m_subTitleFontSizeCombo, &m_subTitleFontColorColorBox,
        &m_subTitleTopEdit, &m_subTitleBottomEdit, &m_subTitleLeftEdit, &m_subTitleRightEdit);

    // No title text or margins here: the font row takes row 0 and buildStageControls adds rows 1
    // to 3.
    auto* grpLucky = new QGroupBox(QStringLiteral("抽奖显示区"), this);
    auto* luckyGrid = new QGridLayout(grpLucky);
    fontRow(grpLucky, luckyGrid, 0, QStringLiteral("Lucky"), &m_luckyFontCombo, &m_luckyFontSizeCombo,
            &m_luckyFontColorColorBox);
    buildStageControls(grpLucky, luckyGrid);
    // The caption column lines up with the title groups'.
    const int captionWidth = QLabel(QStringLiteral("区域内边距:")).sizeHint().width();
    // Each of the three groups was given a QGridLayout when created, which the static_cast relies
    // on. The width is measured on a temporary label holding the longest caption.
    for (QGroupBox* g : {grpMainTitle, grpSubTitle, grpLucky})
        static_cast<QGridLayout*>(g->layout())->setColumnMinimumWidth(0, captionWidth);

    // Starts as 42 spaces rather than empty, giving the message label width before the first save
    // message.
    m_msgLabel = redLabel(this, "lblMsg", QString(42, QLatin1Char(' ')));
    m_saveButton = button(this, "btnSave", "应用");
    // Enter in the dialog presses 应用.
    m_saveButton->setDefault(true);
    m_cancelButton = button(this, "btnCancel", "关闭");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_msgLabel, 1);
    bottom->addWidget(m_saveButton);
    bottom->addWidget(m_cancelButton);

    auto* root = new QVBoxLayout(this);
    root->addWidget(grpBackground);
    root->addWidget(grpMainTitle);
    root->addWidget(grpSubTitle);
    root->addWidget(grpLucky);
    root->addLayout(bottom);
    root->setSizeConstraint(QLayout::SetFixedSize); // a window of fixed size

    // The window sees keys before its controls: Esc, the digit filter, the spinners' arrows.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    // The filter loop above has to follow the creation of every control: findChildren returns only
    // widgets that exist at that moment, so a control added later would miss Esc and the digit
    // filter. The result of saveSettings is not used here.
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveSettings(); });
    // Closing reverts nothing: every change has already been written as it was made.
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_refreshBackgroundPicListButton, &QPushButton::clicked, this,
            &SettingsWindow::refreshBackgroundList);
    connect(m_openBackgroundFolderButton, &QPushButton::clicked, this,
            [this] { shellOpen(backgroundFolder()); });
    connect(m_chooseBackgroundPicButton, &QPushButton::clicked, this,
            &SettingsWindow::chooseBackgroundFile);
    // Only the user's choice of a background counts, not selections made from code.
    connect(m_backgroundPicListCombo, &QComboBox::activated, this, &SettingsWindow::backgroundChosen);
    // Each keystroke in these ten edits runs contentChange, which writes all twenty keys.
    for (QLineEdit* e : {m_mainTitleEdit, m_mainTitleTopEdit, m_mainTitleBottomEdit,
                         m_mainTitleLeftEdit, m_mainTitleRightEdit, m_subTitleEdit, m_subTitleTopEdit,
                         m_subTitleBottomEdit, m_subTitleLeftEdit, m_subTitleRightEdit})
        connect(e, &QLineEdit::textChanged, this, &SettingsWindow::contentChange);
    // These fire for changes made from code too (clear, setCurrentIndex, selectFont); during
    // loadSettings m_loaded is false, so contentChange ignores them.
    for (QComboBox* c : {m_mainTitleFontCombo, m_mainTitleFontSizeCombo, m_subTitleFontCombo,
                         m_subTitleFontSizeCombo, m_luckyFontCombo, m_luckyFontSizeCombo})
        connect(c, &QComboBox::currentIndexChanged, this, &SettingsWindow::contentChange);
    // ColorBox raises colorChanged only for the user's picks, so setColor during a load never
    // reaches contentChange.
    for (ColorBox* c : {m_mainTitleFontColorColorBox, m_subTitleFontColorColorBox, m_luckyFontColorColorBox})
        connect(c, &ColorBox::colorChanged, this, &SettingsWindow::contentChange);
}

QString SettingsWindow::backgroundFolder() const {
    // The trailing slash lets callers append a file name directly, as in backgroundFolder() +
    // name.
    return programFolder() + QStringLiteral("/Data/背景图片/");
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // restored by the desktop: not a new showing
    // Opens centred on the draw screen.
    QRect frame = frameGeometry();
    // Centres on the parent's frame when there is one, otherwise on the available area of the
    // window's screen.
    if (QWidget* owner = parentWidget())
        frame.moveCenter(owner->frameGeometry().center());
    else if (QScreen* s = screen())
        frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
    // Relisting first gives loadSettings the folder's current files to pick the stored name from.
    refreshBackgroundList();
    loadSettings();
}

// Installed on every child, so Esc closes the window whichever control has focus; returning true
// stops the key there.
bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close(); // hides; the window lives until the program ends
            return true;
        }
        // For a control that is not a line edit the cast gives null, which m_marginBoxes never
        // holds, so only the eight margin boxes are filtered. Their keys whose text fails
        // passesDigitFilter are dropped before the edit sees them.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (m_marginBoxes.contains(edit) && !passesDigitFilter(key->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// listFiles refills the list, so the default entry is inserted again at index 0 on each refresh;
// only that entry carries kDefaultBackgroundRole.
void SettingsWindow::refreshBackgroundList() {
    listFiles(backgroundFolder(), m_backgroundPicListCombo);
    m_backgroundPicListCombo->insertItem(0, kDefaultBackground);
    m_backgroundPicListCombo->setItemData(0, true, kDefaultBackgroundRole);
    m_backgroundPicListCombo->setItemData(0, QStringLiteral("抽奖界面使用程序自带的背景图片"),
                                        Qt::ToolTipRole);
    // Clearing the selection raises no save: backgroundChosen is connected to activated, which
    // only the user's choices raise.
    m_backgroundPicListCombo->setCurrentIndex(-1);
}

bool SettingsWindow::defaultBackgroundSelected() const {
    return m_backgroundPicListCombo->currentIndex() >= 0 &&
           m_backgroundPicListCombo->currentData(kDefaultBackgroundRole).toBool();
}

// Copies a picture from anywhere into the background folder and chooses it.
void SettingsWindow::chooseBackgroundFile() {
    // An empty name means no file was chosen; nothing changes.
    const QString source = Dialogs::askOpenFileName(
        QStringLiteral("选择背景图片"),
        QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp *.gif);;所有文件 (*)"));
    if (source.isEmpty())
        return;
    const QString name = QFileInfo(source).fileName();
    const QString target = backgroundFolder() + name;
    // Choosing a file that is already in the background folder skips the copy and only selects it.
    if (QFileInfo(source).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        // QFile::copy does not overwrite an existing file, so the old one is removed, and only
        // after the user answers yes.
        if (QFileInfo::exists(target)) {
            if (!askYesNoDefaultNo(QStringLiteral("背景图片文件夹中已有同名图片“") + name +
                                   QStringLiteral("”，是否替换？")))
                return;
            QFile::remove(target);
        }
        QFile in(source);
        // mkpath creates the folder when it is missing; if that fails the copy is not tried.
        if (!QDir().mkpath(backgroundFolder()) || !in.copy(target)) {
            showError(QStringLiteral("无法把图片复制到背景图片文件夹：") +
                      QDir::toNativeSeparators(target) + QStringLiteral("\n") + in.errorString());
            return;
        }
    }
    // Selecting from code raises no activated, so backgroundChosen is called directly: the copied
    // picture is size-checked and saved as if the user had picked it from the list.
    refreshBackgroundList();
    selectComboItem(m_backgroundPicListCombo, name);
    backgroundChosen();
}

qint64 SettingsWindow::backgroundSizeKB(const QString& fileName) const {
    if (fileName.isEmpty())
        return 0; // the name of the folder itself
    QFile file(backgroundFolder() + fileName);
    // isFile excludes folders and missing files; both count as 0 KB.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 bytes = file.size();
    // Rounds up: 1 byte gives 1 KB, 1024 bytes 1 KB, 1025 bytes 2 KB, and an empty file 0.
    return (bytes + 1023) / 1024;
}

void SettingsWindow::showBackgroundSize(qint64 kb) {
    m_fileSizeLabel->setText(QString::number(kb) + QStringLiteral(" KB"));
}

void SettingsWindow::fillSizeList(QComboBox* list) {
    // Refilled on each load; the index changes raised by clear and addItem come while m_loaded is
    // false and write nothing.
    list->clear();
    for (int size = kFirstFontSize; size <= kLastFontSize; ++size)
        list->addItem(QString::number(size));
    // "15" is selected before loadSettings looks up the stored size.
    list->setCurrentIndex(0);
}

// Selects the family by its exact name. A stored family this system does not
// have (a Windows name such as "宋体") is shown as an entry of its own, so the
// box shows what is stored and a save keeps it; the draw screen draws it with
// an installed Chinese font.
void SettingsWindow::selectFont(QComboBox* list, const QString& family) {
    // Drops any entry left by an earlier call, walking backwards so removing one does not shift
    // the entries not yet checked; afterwards the list holds at most one not-installed entry.
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->itemData(i, kNotInstalledRole).toBool())
            list->removeItem(i);
    // Exact and case-sensitive: a stored name that differs from an installed family only in case
    // still gets an entry of its own.
    int index = list->findText(family, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        index = 0;
        // Put at the top, drawn in the family's own font where possible, with a tooltip that names
        // the substitute when cjkFallbackFamily finds one.
        list->insertItem(index, family);
        list->setItemData(index, true, kNotInstalledRole);
        list->setItemData(index, familyFont(family), Qt::FontRole);
        const QString substitute = cjkFallbackFamily();
        list->setItemData(index,
                          substitute.isEmpty() ? QStringLiteral("本机没有安装此字体")
                                               : QStringLiteral("本机没有安装此字体，抽奖界面以 ") +
                                                     substitute + QStringLiteral(" 显示"),
                          Qt::ToolTipRole);
    }
    list->setCurrentIndex(index);
}

// A stored colour that is neither a name nor a number shows this window's
// default for the key, which is also what the draw screen shows for it.
void SettingsWindow::loadColor(ColorBox* box, const QString& key) {
    // Both texts are tried in turn; if neither parses, setColor receives the 0 set below.
    const QString defaultText = Settings::defaultFor(key, Settings::Reader::SettingsWindow);
    qint32 value = 0;
    if (!ColorText::fromText(readSetting(key), &value))
        ColorText::fromText(defaultText, &value);
    box->setColor(value);
}

void SettingsWindow::loadSettings() {
    // Kept false until the end, so every signal raised while the controls are filled, stage
    // controls included, is ignored by contentChange and saveStageKey.
    m_loaded = false;
    // The size lists are filled before their stored sizes are selected below.
    for (QComboBox* list : {m_mainTitleFontSizeCombo, m_subTitleFontSizeCombo, m_luckyFontSizeCombo})
        fillSizeList(list);

    const QString background = readSetting(QStringLiteral("BackgroundPic"));
    m_backgroundPicListCombo->setCurrentIndex(-1);
    selectComboItem(m_backgroundPicListCombo, background);
    // The size is read from the stored name itself, not from the selection; an empty stored name
    // gives 0 KB.
    showBackgroundSize(backgroundSizeKB(background));

    const QString zero = QStringLiteral("0");
    m_mainTitleEdit->setText(readSetting(QStringLiteral("MainTitle")));
    selectFont(m_mainTitleFontCombo, readSetting(QStringLiteral("MainTitleFont")));
    selectComboItem(m_mainTitleFontSizeCombo, readSetting(QStringLiteral("MainTitleFontSize")));
    loadColor(m_mainTitleFontColorColorBox, QStringLiteral("MainTitleFontColor"));
    m_mainTitleTopEdit->setText(readSetting(QStringLiteral("MainTitleTop")));
    m_mainTitleBottomEdit->setText(readSetting(QStringLiteral("MainTitleBottom")));
    m_mainTitleLeftEdit->setText(readSetting(QStringLiteral("MainTitleLeft")));
    m_mainTitleRightEdit->setText(readSetting(QStringLiteral("MainTitleRight")));

    m_subTitleEdit->setText(readSetting(QStringLiteral("SubTitle")));
    selectFont(m_subTitleFontCombo, readSetting(QStringLiteral("SubTitleFont")));
    selectComboItem(m_subTitleFontSizeCombo, readSetting(QStringLiteral("SubTitleFontSize")));
    loadColor(m_subTitleFontColorColorBox, QStringLiteral("SubTitleFontColor"));
    m_subTitleTopEdit->setText(readSetting(QStringLiteral("SubTitleTop")));
    m_subTitleBottomEdit->setText(readSetting(QStringLiteral("SubTitleBottom")));
    m_subTitleLeftEdit->setText(readSetting(QStringLiteral("SubTitleLeft")));
    m_subTitleRightEdit->setText(readSetting(QStringLiteral("SubTitleRight")));

    // The names' font, never set, is the installed Chinese font rather than
    // a Windows family this system lacks; a family set by the user stays.
    QString luckyFont = readSetting(QStringLiteral("LuckyFont"));
    // iniReadString returns this default only when the file has no LuckyFont key, which tells a
    // key never written apart from one holding any value, even an empty one. readSetting alone
    // cannot, since it supplies the window's default.
    const QString absent(QChar(0x1)); // no value in a file holds this
    // The fallback replaces the default only when all three hold: no key in the file, the default
    // family not installed, and a fallback found.
    if (iniReadString(kMainSection, QStringLiteral("LuckyFont"), absent, kConfigFile) == absent &&
        !QFontDatabase::hasFamily(luckyFont) && !cjkFallbackFamily().isEmpty())
        luckyFont = cjkFallbackFamily();
    selectFont(m_luckyFontCombo, luckyFont);
    selectComboItem(m_luckyFontSizeCombo, readSetting(QStringLiteral("LuckyFontSize")));
    loadColor(m_luckyFontColorColorBox, QStringLiteral("LuckyFontColor"));
    // Read before m_loaded becomes true, so the checkbox and spinner signals it raises write
    // nothing.
    loadStageSettings();
    m_loaded = true;
}

void SettingsWindow::contentChange() {
    // Edits made while loadSettings runs are not written back.
    if (m_loaded)
        saveSettings();
}

void SettingsWindow::backgroundChosen() {
    // The built-in picture has no file, so its size shows 0. defaultBackgroundChosen is raised
    // only after a save succeeded with the window loaded.
    if (defaultBackgroundSelected()) {
        showBackgroundSize(0);
        if (m_loaded && saveSettings())
            Q_EMIT defaultBackgroundChosen();
        return;
    }
    // An ordinary file: its size decides whether it may be saved.
    const qint64 kb = backgroundSizeKB(m_backgroundPicListCombo->currentText());
    showBackgroundSize(kb);
    if (kb > kMaxBackgroundKB)
        showError(kTooBig); // the oversized entry stays selected and blocks every save
    else if (m_loaded)
        saveSettings();
}

void SettingsWindow::writeKeys(const QList<std::pair<QString, QString>>& entries) {
    // One write of the file for all of them; the keys before a failure stay written.
    const int written = iniWriteStrings(kMainSection, entries, kConfigFile);
    if (written < entries.size())
        throw ConfigWriteError(QStringLiteral("无法把 ") + entries[written].first +
                               QStringLiteral(" 写入配置文件 ") +
                               QDir::toNativeSeparators(programFolder() + kConfigFile));
}

bool SettingsWindow::saveSettings() {
    QString kind;
    QString message;
    try {
        // No selection and the default entry both store an empty BackgroundPic; backgroundSizeKB
        // gives 0 for it, so the size check below passes.
        const QString background =
            m_backgroundPicListCombo->currentIndex() < 0 || defaultBackgroundSelected()
                ? QString()
                : m_backgroundPicListCombo->currentText();
        const qint64 kb = backgroundSizeKB(background);
        showBackgroundSize(kb);
        // Returns before any key is written, so an oversized picture leaves the file as it was.
        if (kb > kMaxBackgroundKB) {
            showError(kTooBig);
            return false;
        }
        // The order matters to writeKeys: on a failure it names the first entry not written, and
        // every entry before it has already been stored.
        const QList<std::pair<QString, QString>> entries{
            {QStringLiteral("BackgroundPic"), background},
            {QStringLiteral("MainTitle"), trimBlanks(m_mainTitleEdit->text())},
            {QStringLiteral("MainTitleFont"), m_mainTitleFontCombo->currentText()},
            {QStringLiteral("MainTitleFontSize"), m_mainTitleFontSizeCombo->currentText()},
            {QStringLiteral("MainTitleFontColor"), m_mainTitleFontColorColorBox->colorText()},
            {QStringLiteral("MainTitleTop"), trimBlanks(m_mainTitleTopEdit->text())},
            {QStringLiteral("MainTitleBottom"), trimBlanks(m_mainTitleBottomEdit->text())},
            {QStringLiteral("MainTitleLeft"), trimBlanks(m_mainTitleLeftEdit->text())},
            {QStringLiteral("MainTitleRight"), trimBlanks(m_mainTitleRightEdit->text())},
            {QStringLiteral("SubTitle"), trimBlanks(m_subTitleEdit->text())},
            {QStringLiteral("SubTitleFont"), m_subTitleFontCombo->currentText()},
            {QStringLiteral("SubTitleFontSize"), m_subTitleFontSizeCombo->currentText()},
            {QStringLiteral("SubTitleFontColor"), m_subTitleFontColorColorBox->colorText()},
            {QStringLiteral("SubTitleTop"), trimBlanks(m_subTitleTopEdit->text())},
            // This writer has always spelled the key so; names match without case.
            {QStringLiteral("SubTitlebottom"), trimBlanks(m_subTitleBottomEdit->text())},
            {QStringLiteral("SubTitleLeft"), trimBlanks(m_subTitleLeftEdit->text())},
            {QStringLiteral("SubTitleRight"), trimBlanks(m_subTitleRightEdit->text())},
            {QStringLiteral("LuckyFont"), m_luckyFontCombo->currentText()},
            {QStringLiteral("LuckyFontSize"), m_luckyFontSizeCombo->currentText()},
            {QStringLiteral("LuckyFontColor"), m_luckyFontColorColorBox->colorText()},
        };
        writeKeys(entries);
        m_msgLabel->setText(QStringLiteral("在 ") +
                          QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                          QStringLiteral(" 保存成功！ "));
        // Raised only after all twenty keys were written.
        Q_EMIT settingsSaved();
        return true;
    } catch (const ConfigWriteError& e) {
        kind = QStringLiteral("ConfigWriteError");
        message = e.message();
    } catch (const AppError& e) {
        kind = QStringLiteral("AppError");
        message = e.message();
    } catch (const std::exception& e) {
        kind = QStringLiteral("std::exception");
        message = QString::fromLocal8Bit(e.what());
    }
    // Every caught failure ends here and the method returns false.
    showError(QStringLiteral("异常类名 Exception class：") + kind +
              QStringLiteral("\n异常信息 Exception Information：") + message);
    return false;
}

void SettingsWindow::buildStageControls(QGroupBox* group, QGridLayout* grid) {
    m_luckyWinnerColorColorBox = new ColorBox(group);
    m_luckyWinnerColorColorBox->setObjectName(QStringLiteral("clrbxLuckyWinnerColor"));
    m_luckyWinnerColorColorBox->setMinimumWidth(170);
    m_resultsScrollSpeedSpin = new QSpinBox(group);
    m_resultsScrollSpeedSpin->setObjectName(QStringLiteral("udResultsScrollSpeed"));
    // The speed stays within the configuration's own limits and moves in steps of 10.
    m_resultsScrollSpeedSpin->setRange(Settings::kSlowestScroll, Settings::kFastestScroll);
    m_resultsScrollSpeedSpin->setSingleStep(10);
    m_resultsScrollSpeedSpin->setSuffix(QStringLiteral(" 像素/秒"));
    auto* line = new QHBoxLayout;
    line->addWidget(m_luckyWinnerColorColorBox);
    line->addSpacing(12);
    line->addWidget(new QLabel(QStringLiteral("中奖名单滚动速度:"), group));
    line->addWidget(m_resultsScrollSpeedSpin);
    line->addStretch();
    grid->addWidget(caption(group, QStringLiteral("中奖颜色:")), 1, 0);
    grid->addLayout(line, 1, 1);

    m_maskNumbersCheck = new QCheckBox(QStringLiteral("屏幕上隐藏手机号、身份证号的中间几位"), group);
    m_maskNumbersCheck->setObjectName(QStringLiteral("chkMaskNumbers"));
    m_maskNamesCheck = new QCheckBox(QStringLiteral("屏幕上隐藏姓名中间的字"), group);
    m_maskNamesCheck->setObjectName(QStringLiteral("chkMaskNames"));
    auto* masks = new QHBoxLayout;
    masks->addWidget(m_maskNumbersCheck);
    masks->addSpacing(12);
    masks->addWidget(m_maskNamesCheck);
    masks->addStretch();
    grid->addWidget(caption(group, QStringLiteral("隐私:")), 2, 0);
    grid->addLayout(masks, 2, 1);

    // With a projector connected the draw screen fills the screen chosen here.
    m_audienceScreenCombo = new QComboBox(group);
    m_audienceScreenCombo->setObjectName(QStringLiteral("cbbAudienceScreen"));
    m_audienceScreenCombo->setMinimumWidth(320);
    auto* screens = new QHBoxLayout;
    screens->addWidget(m_audienceScreenCombo);
    screens->addStretch();
    grid->addWidget(caption(group, QStringLiteral("观众屏幕:")), 3, 0);
    grid->addLayout(screens, 3, 1);
    // Connected to activated, so fillScreenList's clear and reselect never write. The first entry
    // carries an empty string, so choosing it stores an empty AudienceScreen.
    connect(m_audienceScreenCombo, &QComboBox::activated, this, [this](int index) {
        saveStageKey(Settings::AudienceScreen, m_audienceScreenCombo->itemData(index).toString());
    });
    // Connected or removed screens relist the entries, keeping the stored choice; before the first
    // load loadStageSettings fills the list instead.
    auto screensChanged = [this] {
        if (m_loaded)
            fillScreenList();
    };
    connect(qApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qApp, &QGuiApplication::screenRemoved, this, screensChanged);

    // The checkbox and spinner signals also fire for setChecked and setValue during a load;
    // saveStageKey drops those because m_loaded is false.
    connect(m_luckyWinnerColorColorBox, &ColorBox::colorChanged, this, [this] {
        saveStageKey(Settings::LuckyWinnerColor, m_luckyWinnerColorColorBox->colorText());
    });
    connect(m_maskNumbersCheck, &QCheckBox::toggled, this, [this](bool on) {
        saveStageKey(Settings::MaskNumbers, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(m_maskNamesCheck, &QCheckBox::toggled, this, [this](bool on) {
        saveStageKey(Settings::MaskNames, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(m_resultsScrollSpeedSpin, &QSpinBox::valueChanged, this, [this](int speed) {
        saveStageKey(Settings::ResultsScrollSpeed, QString::number(speed));
    });
}

void SettingsWindow::loadStageSettings() {
    // The list is rebuilt on each load so it names the screens connected now.
    fillScreenList();
    loadColor(m_luckyWinnerColorColorBox, Settings::LuckyWinnerColor);
    m_maskNumbersCheck->setChecked(
        Settings::readBool(Settings::MaskNumbers, Settings::Reader::SettingsWindow));
    m_maskNamesCheck->setChecked(
        Settings::readBool(Settings::MaskNames, Settings::Reader::SettingsWindow));
    m_resultsScrollSpeedSpin->setValue(
        Settings::readInteger(Settings::ResultsScrollSpeed, Settings::Reader::SettingsWindow));
}

void SettingsWindow::fillScreenList() {
    const QString chosen =
        Settings::readText(Settings::AudienceScreen, Settings::Reader::SettingsWindow);
    m_audienceScreenCombo->clear();
    // Entry 0 carries an empty string, the value stored when no screen is chosen.
    m_audienceScreenCombo->addItem(QStringLiteral("不指定（抽奖界面留在所在屏幕）"), QString());
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QList<QScreen*> all = QGuiApplication::screens();
    // An empty choice counts as found, since entry 0 already stands for it.
    bool found = chosen.isEmpty();
    for (int i = 0; i < all.size(); ++i) {
        const ScreenInfo info{all[i]->name(), all[i]->geometry(), all[i] == primary};
        m_audienceScreenCombo->addItem(screenLabel(info, i), info.name);
        found = found || info.name == chosen;
    }
    // E.g. a stored screen that is not in QGuiApplication::screens() gets a last entry with the
    // suffix (未连接), so the stored name stays selected.
    if (!found) // chosen for a projector that is not connected now: kept
        m_audienceScreenCombo->addItem(chosen + QStringLiteral("（未连接）"), chosen);
    // findData always finds an entry: index 0 for an empty choice, a listed screen, or the entry
    // just added.
    m_audienceScreenCombo->setCurrentIndex(m_audienceScreenCombo->findData(chosen));
}

void SettingsWindow::saveStageKey(const QString& key, const QString& value) {
    // Changes raised while loading are not written.
    if (!m_loaded)
        return;
    // One key per write; unlike writeKeys, a failure is reported here directly rather than thrown,
    // and settingsSaved is not raised.
    if (!Settings::writeText(key, value)) {
        showError(QStringLiteral("无法把 ") + key + QStringLiteral(" 写入配置文件 ") +
                  QDir::toNativeSeparators(programFolder() + kConfigFile));
        return;
    }
    m_msgLabel->setText(QStringLiteral("在 ") +
                      QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                      QStringLiteral(" 保存成功！ "));
    Q_EMIT settingsSaved();
}
