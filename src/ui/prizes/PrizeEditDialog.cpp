/*
 * A dialog that adds or edits one prize: its name, quota, per-round count, prize title, a picture
 * from the program's picture folder, and the groups allowed or excluded. The caller calls
 * startAdding or startEditing before showing it. save checks the numbers and name, writes through
 * the Store and, on success, emits prizeSaved and accepts. Every close passes through done, which
 * resets the fields, so each opening starts from blank values. An event filter on every child
 * closes on Esc and drops non-digit keys in the two number boxes, and the round explanation is
 * rebuilt whenever either number changes.
 */
#include "ui/prizes/PrizeEditDialog.h"

#include "core/draw/RoundPlan.h"
#include "core/store/Store.h"
#include "core/support/ProgramFolder.h"
#include "ui/common/FileLists.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/ShellOpen.h"
#include "ui/common/UserAction.h"
#include "ui/common/WidgetHelpers.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Appended after the folder's files, so it is always the combo's last entry; chosenPicName relies
// on that position.
const QString kNoPicture = QStringLiteral("不显示奖品图片");
const QString kAddCaption = QStringLiteral("增加");
const QString kEditCaption = QStringLiteral("修改");
// The range given to both arrow controls beside the number boxes.
constexpr int kMinNum = 1;
constexpr int kMaxNum = 100;

QLabel* makeLabel(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// ---------------------------------------------------------------------------

PrizeEditDialog::PrizeEditDialog(Store& store, QWidget* parent) : QDialog(parent), m_store(store) {
    setObjectName(QStringLiteral("frmPrizeEdit"));
    setWindowTitle(QStringLiteral("编辑奖项"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The controls must exist before the picture list can fill the combo.
    buildControls();
    refreshPictureList();
}

PrizeEditDialog::~PrizeEditDialog() = default;

void PrizeEditDialog::buildControls() {
    m_prizeImage = new QLabel(this);
    m_prizeImage->setObjectName(QStringLiteral("imgPrize"));
    m_prizeImage->setScaledContents(true);
    m_prizeImage->setFrameShape(QFrame::StyledPanel);
    m_prizeImage->setFixedSize(300, 260);

    m_titleEdit = new QLineEdit(this);
    m_titleEdit->setObjectName(QStringLiteral("edtTitle"));
    // Both number boxes start at 1, the same values resetPrizeFields restores.
    m_allNumEdit = new QLineEdit(QStringLiteral("1"), this);
    m_allNumEdit->setObjectName(QStringLiteral("edtAllNum"));
    m_perNumEdit = new QLineEdit(QStringLiteral("1"), this);
    m_perNumEdit->setObjectName(QStringLiteral("edtPerNum"));
    // The key filter drops typed non-digits; the validator keeps pasted ones out.
    for (QLineEdit* e : {m_allNumEdit, m_perNumEdit}) {
        // The pattern also accepts empty text, so a box can be cleared while typing; readNumber
        // reports an empty box when the numbers are read.
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->installEventFilter(this);
    }
    m_ud1 = new UpDown(m_allNumEdit, kMinNum, kMaxNum, this);
    m_ud1->setObjectName(QStringLiteral("ud1"));
    m_ud2 = new UpDown(m_perNumEdit, kMinNum, kMaxNum, this);
    m_ud2->setObjectName(QStringLiteral("ud2"));
    m_prizeTitleEdit = new QLineEdit(this);
    m_prizeTitleEdit->setObjectName(QStringLiteral("edtPrizeTitle"));
    m_picNameCombo = new QComboBox(this);
    m_picNameCombo->setObjectName(QStringLiteral("cbbPicName"));
    m_picNameCombo->setEditable(false);
    m_picNameCombo->setToolTip(QStringLiteral("显示【奖品图片】文件夹下的图片"));
    m_picNameCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picNameCombo->setMinimumContentsLength(12);
    auto* openFolderButton = new QPushButton(QStringLiteral("打开图片夹"), this);
    openFolderButton->setObjectName(QStringLiteral("btnOpenPicFolder"));
    openFolderButton->setToolTip(QStringLiteral("打开【奖品图片】文件夹"));
    auto* refreshListButton = new QPushButton(QStringLiteral("刷新图片列表"), this);
    refreshListButton->setObjectName(QStringLiteral("btnRefreshPicList"));
    // Nothing ticked: every group may win the prize.
    m_groupsList = new QListWidget(this);
    m_groupsList->setObjectName(QStringLiteral("lstGroups"));
    m_groupsList->setToolTip(QStringLiteral("不勾选任何部门即全部部门参与"));
    m_excludeGroupsList = new QListWidget(this);
    m_excludeGroupsList->setObjectName(QStringLiteral("lstExcludeGroups"));
    m_excludeGroupsList->setToolTip(QStringLiteral("勾选的部门不参与本奖项"));
    for (QListWidget* l : {m_groupsList, m_excludeGroupsList})
        l->setFixedHeight(90);
    m_prizeTimesLabel = redLabel(this, "lblPrizeTimes", QStringLiteral("暂无说明"));
    m_prizeTimesLabel->setWordWrap(true);
    m_msgLabel = redLabel(this, "lblMsg", QString(12, QLatin1Char(' ')));
    m_saveButton = new QPushButton(this);
    m_saveButton->setObjectName(QStringLiteral("btnSave"));
    // As the default button, it is pressed by Enter in the dialog's fields.
    m_saveButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("btnCancel"));

    auto* fields = new QGridLayout;
    int row = 0;
    fields->addWidget(makeLabel(this, QStringLiteral("奖项名称:")), row, 0);
    fields->addWidget(m_titleEdit, row++, 1, 1, 2);
    // Each number box shares a row with its arrow control and is fixed at 80 pixels wide.
    auto numberRow = [&](const QString& caption, QLineEdit* edit, UpDown* ud) {
        auto* box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(edit);
        box->addWidget(ud);
        box->addStretch();
        edit->setFixedWidth(80);
        fields->addWidget(makeLabel(this, caption), row, 0);
        fields->addLayout(box, row++, 1, 1, 2);
    };
    numberRow(QStringLiteral("中奖名额:"), m_allNumEdit, m_ud1);
    numberRow(QStringLiteral("每次抽取:"), m_perNumEdit, m_ud2);
    fields->addWidget(makeLabel(this, QStringLiteral("奖品名称:")), row, 0);
    fields->addWidget(m_prizeTitleEdit, row++, 1, 1, 2);
    fields->addWidget(makeLabel(this, QStringLiteral("奖品图片:")), row, 0);
    fields->addWidget(m_picNameCombo, row++, 1, 1, 2);
    fields->addWidget(openFolderButton, row, 1);
    fields->addWidget(refreshListButton, row++, 2);
    auto groupsRow = [&](const QString& caption, QListWidget* list) {
        auto* label = makeLabel(this, caption);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        fields->addWidget(label, row, 0);
        fields->addWidget(list, row++, 1, 1, 2);
    };
    groupsRow(QStringLiteral("参与部门:"), m_groupsList);
    auto* allGroupsHint = new QLabel(QStringLiteral("不勾选任何部门即全部部门参与"), this);
    allGroupsHint->setObjectName(QStringLiteral("lblGroupsHint"));
    fields->addWidget(allGroupsHint, row++, 1, 1, 2);
    groupsRow(QStringLiteral("排除部门:"), m_excludeGroupsList);
    auto* explainCaption = makeLabel(this, QStringLiteral("抽奖说明:"));
    explainCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    fields->addWidget(explainCaption, row, 0);
    fields->addWidget(m_prizeTimesLabel, row++, 1, 1, 2);
    // The stretch row below the last field takes the extra height, so the fields stay at the top.
    fields->setRowStretch(row, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(m_prizeImage, 0, Qt::AlignTop);
    top->addLayout(fields, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_msgLabel, 1);
    bottom->addWidget(m_saveButton);
    bottom->addWidget(cancelButton);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    root->addLayout(bottom);

    setTabOrder(m_titleEdit, m_allNumEdit);
    setTabOrder(m_allNumEdit, m_perNumEdit);
    setTabOrder(m_perNumEdit, m_prizeTitleEdit);
    setTabOrder(m_prizeTitleEdit, m_picNameCombo);
    setTabOrder(m_picNameCombo, openFolderButton);
    setTabOrder(openFolderButton, refreshListButton);
    setTabOrder(refreshListButton, m_groupsList);
    setTabOrder(m_groupsList, m_excludeGroupsList);
    setTabOrder(m_excludeGroupsList, m_saveButton);
    setTabOrder(m_saveButton, cancelButton);
    m_titleEdit->setFocus();
    setFixedSize(660, 500);

    // Esc must close the window whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    // Clicks go to save, not to savePrize, so the store work runs inside runStoreAction.
    connect(m_saveButton, &QPushButton::clicked, this, &PrizeEditDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(openFolderButton, &QPushButton::clicked, this, &PrizeEditDialog::openPictureFolder);
    connect(refreshListButton, &QPushButton::clicked, this, [this] { refreshPictureList(); });
    // Only a user's choice shows the picture; selections made from code do not.
    connect(m_picNameCombo, &QComboBox::activated, this, &PrizeEditDialog::showChosenPicture);
    // Any change to either number rebuilds the explanation and its message at once.
    for (QLineEdit* e : {m_allNumEdit, m_perNumEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { updateRoundExplanation(); });
}

QString PrizeEditDialog::pictureFolder() const {
    // It ends with a slash so a file name can be appended directly.
    return programFolder() + QStringLiteral("/Data/奖品图片/");
}

// Every way of closing (Esc, 取消, the title bar, a save) ends here.
void PrizeEditDialog::done(int result) {
    // Fields are cleared before closing, so a reopened dialog never shows the last prize's values
    // or message.
    resetPrizeFields();
    QDialog::done(result);
}

// Every opening starts at the prize's name, wherever the focus was when the
// editor last closed.
void PrizeEditDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows from code, such as exec, are not spontaneous, while window-system ones such as a
    // restore are. Only the former move the focus.
    if (!event->spontaneous())
        m_titleEdit->setFocus(Qt::OtherFocusReason);
}

bool PrizeEditDialog::closeOnEscape(int key) {
    if (key != Qt::Key_Escape)
        return false;
    // reject ends in done, so Esc resets the fields just as the cancel button does.
    reject();
    return true;
}

bool PrizeEditDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (closeOnEscape(key->key()))
            return true;
        // In the number boxes, a key whose text fails the digit filter is swallowed before the
        // line edit sees it.
        if ((watched == m_allNumEdit || watched == m_perNumEdit) && !passesDigitFilter(key->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Gives the number through value. For example, empty or blank text gives emptyText. Text of 12a or
// 12 gives invalidText because the pattern is applied to the untrimmed text. Text of 99999999999
// matches the pattern but toInt fails, so it also gives invalidText.
bool PrizeEditDialog::readNumber(const QLineEdit* edit, const QString& emptyText,
                                 const QString& invalidText, int* value, QString* error) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString text = edit->text();
    if (text.trimmed().isEmpty()) {
        *error = emptyText;
        return false;
    }
    bool ok = digits.match(text).hasMatch();
    if (ok)
        *value = text.toInt(&ok);
    if (!ok)
        *error = invalidText;
    return ok;
}

// The checks run in order: the per-round count, then the quota, then their relation. Any failure
// writes a message and marks the explanation wrong; success clears the message.
bool PrizeEditDialog::updateRoundExplanation(int* allNum, int* perNum) {
    const QString wrong = QStringLiteral("设置有误");
    int a = 0;
    int p = 0;
    QString perError;
    const bool perOk = readNumber(m_perNumEdit, QStringLiteral("请输入每次抽取名额！"),
                                  QStringLiteral("每次抽取名额无效！"), &p, &perError);
    // A per-round count of 0 is reported whatever the other box holds.
    if (perOk && p == 0) {
        m_msgLabel->setText(QStringLiteral("每次抽取名额不能为0！"));
        m_prizeTimesLabel->setText(wrong);
        return false;
    }
    QString allError;
    const bool allOk = readNumber(m_allNumEdit, QStringLiteral("请输入中奖名额！"),
                                  QStringLiteral("中奖名额无效！"), &a, &allError);
    // When both boxes fail, the quota box's message is the one shown.
    if (!allOk || !perOk) {
        m_msgLabel->setText(allOk ? perError : allError);
        m_prizeTimesLabel->setText(wrong);
        return false;
    }
    // Example: a quota of 2 with 5 per round is refused.
    if (a < p) {
        m_msgLabel->setText(QStringLiteral("中奖名额不能小于每次抽取名额！"));
        m_prizeTimesLabel->setText(wrong);
        return false;
    }
    // The round count and the size of the last round come from RoundPlan. When the last size is 0
    // every round draws p; otherwise the text reads rounds - 1 rounds of p and a last round of
    // rest.
    const RoundPlan plan{a, 0, p};
    const qint64 rounds = plan.totalRounds();
    const int rest = plan.lastRoundCount();
    QString text =
        QStringLiteral("该奖项分成 ") + QString::number(rounds) + QStringLiteral(" 次抽取：");
    if (rest == 0) {
        text += QStringLiteral("每次抽取 ") + QString::number(p) + QStringLiteral(" 名！");
    } else {
        text += QStringLiteral("前 ") + QString::number(rounds - 1) +
                QStringLiteral(" 次每次抽取 ") + QString::number(p) + QStringLiteral(" 个名额，") +
                QStringLiteral("最后一次抽取 ") + QString::number(rest) +
                QStringLiteral(" 个名额！");
    }
    m_msgLabel->clear();
    m_prizeTimesLabel->setText(text);
    // The outputs are optional: the textChanged handlers pass none.
    if (allNum)
        *allNum = a;
    if (perNum)
        *perNum = p;
    return true;
}

void PrizeEditDialog::refreshPictureList() {
    listFiles(pictureFolder(), m_picNameCombo);
    m_picNameCombo->addItem(kNoPicture);
    // After a refresh nothing is selected, so chosenPicName gives empty text until the user picks
    // an entry.
    m_picNameCombo->setCurrentIndex(-1);
}

void PrizeEditDialog::openPictureFolder() {
    shellOpen(pictureFolder());
}

// The entry "不显示奖品图片" is always the last one; it, like no choice, means no picture.
QString PrizeEditDialog::chosenPicName() const {
    const int index = m_picNameCombo->currentIndex();
    // No selection (index -1) and the last entry both mean no picture.
    if (index < 0 || index == m_picNameCombo->count() - 1)
        return QString();
    return m_picNameCombo->itemText(index);
}

void PrizeEditDialog::showPicture(const QString& picName) {
    const QString path = pictureFolder() + picName;
    QPixmap picture;
    // The isFile check skips loading for missing paths and folders. A file that fails to load
    // leaves the pixmap null.
    if (!picName.isEmpty() && QFileInfo(path).isFile())
        picture.load(path);
    if (picture.isNull())
        m_prizeImage->clear(); // none chosen, file gone, or no picture the platform can read
    else
        m_prizeImage->setPixmap(picture);
}

void PrizeEditDialog::showChosenPicture() {
    showPicture(chosenPicName());
}

void PrizeEditDialog::fillGroupLists(const QStringList& allowed, const QStringList& excluded) {
    // The group names come from the store, plus any ticked name the store no longer lists, added
    // once. Saved choices therefore stay visible and ticked.
    QStringList names = m_store.groupNames();
    for (const QStringList* kept : {&allowed, &excluded})
        for (const QString& g : *kept)
            if (!names.contains(g))
                names << g;
    // Both lists get the same names in the same order; only the ticks differ.
    for (auto [list, ticked] :
         {std::pair{m_groupsList, &allowed}, {m_excludeGroupsList, &excluded}}) {
        list->clear();
        for (const QString& g : std::as_const(names)) {
            auto* item = new QListWidgetItem(g, list);
            // The items can be ticked but not selected.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(ticked->contains(g) ? Qt::Checked : Qt::Unchecked);
        }
    }
}

QStringList PrizeEditDialog::checkedGroups(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

void PrizeEditDialog::startAdding() {
    // An empty id puts save into add mode.
    m_editedId.reset();
    m_saveButton->setText(kAddCaption);
    fillGroupLists({}, {});
}

void PrizeEditDialog::startEditing(const QStringList& prizeRow) {
    // The grid row's fields are read by position. An id that cannot be read becomes 0, and
    // savePrize refuses 0.
    m_editedId = parseId(prizeRow.value(1)).value_or(0); // an unreadable id is refused on save
    m_saveButton->setText(kEditCaption);
    m_titleEdit->setText(prizeRow.value(2));
    m_allNumEdit->setText(prizeRow.value(3));
    m_perNumEdit->setText(prizeRow.value(4));
    m_prizeTitleEdit->setText(prizeRow.value(6));
    selectComboItem(m_picNameCombo, prizeRow.value(7));
    // Selecting from code does not fire activated, so the picture is shown here directly.
    showPicture(prizeRow.value(7));
    // The groups are not in the grid row: read with the prize as stored now.
    const std::optional<Prize> stored =
        m_editedId && *m_editedId > 0 ? m_store.prize(*m_editedId) : std::optional<Prize>();
    // With no positive id, or no stored prize, both lists start with nothing ticked.
    fillGroupLists(stored ? stored->groups : QStringList(),
                   stored ? stored->excludedGroups : QStringList());
}

void PrizeEditDialog::resetPrizeFields() {
    // A refused save's message belongs to that attempt, not to the next showing.
    m_msgLabel->clear();
    m_titleEdit->clear();
    // The number boxes go back to 1, matching their starting text.
    m_allNumEdit->setText(QStringLiteral("1"));
    m_perNumEdit->setText(QStringLiteral("1"));
    m_prizeTitleEdit->clear();
    m_picNameCombo->setCurrentIndex(-1);
    m_prizeImage->clear();
    // The lists are emptied here; startAdding or startEditing fills them again.
    for (QListWidget* l : {m_groupsList, m_excludeGroupsList})
        l->clear();
}

bool PrizeEditDialog::savePrize() {
    int allNum = 0;
    int perNum = 0;
    // Unusable numbers: the explanation's message stays in m_msgLabel.
    if (!updateRoundExplanation(&allNum, &perNum))
        return false;
    // The name is stored as typed and is checked only for being blank.
    const QString title = m_titleEdit->text();
    if (title.trimmed().isEmpty()) {
        m_msgLabel->setText(QStringLiteral("请输入奖项名称！"));
        return false;
    }
    const PrizeInput prize{title,
                           allNum,
                           perNum,
                           m_prizeTitleEdit->text(),
                           chosenPicName(),
                           checkedGroups(m_groupsList),
                           checkedGroups(m_excludeGroupsList)};
    StatementResult stored;
    // There are three cases: no id adds a prize, a positive id updates it, and any other id is
    // refused.
    if (!m_editedId) {
        stored = m_store.addPrize(prize);
    } else if (*m_editedId > 0) {
        // Never fewer places than winners already drawn (read now: a draw
        // may have gone on since the editor opened).
        const std::optional<Prize> current = m_store.prize(*m_editedId);
        if (!current) {
            m_msgLabel->setText(QStringLiteral("没有要修改的奖项！"));
            return false;
        }
        // Example: with 3 winners already drawn, lowering the quota to 2 is refused.
        if (allNum < current->hadNumValue()) {
            m_msgLabel->setText(QStringLiteral("中奖名额不能小于已抽出的中奖人数（") +
                                current->hadNum + QStringLiteral("名）！"));
            return false;
        }
        stored = m_store.updatePrize(*m_editedId, prize);
    } else {
        m_msgLabel->setText(QStringLiteral("没有要修改的奖项！"));
        return false;
    }
    // When the result is reported as failed, the dialog stays open and shows a failure message.
    if (!reportStoreResult(QStringLiteral("奖项没有保存"), stored)) {
        m_msgLabel->setText(QStringLiteral("保存失败！"));
        return false;
    }
    Q_EMIT prizeSaved(QStringLiteral("保存成功！"));
    // accept passes through done, so the fields reset after prizeSaved is emitted.
    accept();
    return true;
}

void PrizeEditDialog::save() {
    // The return value of savePrize is not needed here, because every refusal has already written
    // its message.
    runStoreAction(QStringLiteral("奖项没有保存"), [this] { savePrize(); });
}
