/*
 * Provides the modal editor for one prize and the small up/down control used by its two count
 * boxes. TUpDown steps the number in its line edit within fixed bounds, while the dialog's event
 * filter adds Esc, arrow-key stepping and a digits-only key filter. Every change to the two counts
 * rebuilds the explanation of how many draws the prize takes, and SavePrize reuses that check
 * before writing an insert or an update chosen by btnSave's caption. The caller fills the fields
 * with LoadPrizeRow, sets OnPrizeSaved and the caption, then runs exec; done() resets the fields
 * on every close so the next opening starts clean.
 */
#include "forms/prizes/ufrmPrizeEdit.h"

#include "data/SqliteHelper.h"
#include "util/AppError.h"
#include "util/AppPaths.h"
#include "util/SearchFileHelper.h"
#include "util/ShellHelper.h"
#include "util/TextUtil.h"
#include "util/WidgetHelpers.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kNoPicture = QStringLiteral("不显示奖品图片");
const QString kAddCaption = QStringLiteral("增加");
const QString kEditCaption = QStringLiteral("修改");
// These bounds apply only to the arrow buttons and the Up/Down keys; typed counts are limited only
// by what fits an int in ReadNumber.
constexpr int kMinNum = 1;
constexpr int kMaxNum = 100;

// Caption for the grid's left column, right-aligned against its field.
QLabel* makeLabel(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// ---------------------------------------------------------------------------

TUpDown::TUpDown(QLineEdit* associate, int min, int max, QWidget* parent)
    : QWidget(parent), FAssociate(associate), FMin(min), FMax(max), FPosition(min) {
    // Two stacked arrow buttons with no margins, sized to sit beside the associated edit.
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    btnUp = new QToolButton(this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setArrowType(Qt::UpArrow);
    btnDown = new QToolButton(this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {btnUp, btnDown}) {
        // Auto-repeat keeps stepping while a button is held; with no focus the caret stays in the
        // edit and the buttons stay out of the tab order.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(18, 12);
        box->addWidget(b);
    }
    connect(btnUp, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

void TUpDown::StepBy(int delta) {
    bool ok = false;
    // The typed text wins over FPosition; only when it is not a number, such as an empty box, does
    // the step start from the last value this control wrote, which is min at first.
    const qint64 typed = FAssociate->text().toLongLong(&ok);
    const qint64 from = ok ? typed : FPosition;
    // Clamped in 64 bits so a large typed value cannot overflow. With bounds 1 to 100, typed 250
    // plus 1 becomes 100, and an empty box with FPosition 1 minus 1 stays 1.
    FPosition = int(qBound(qint64(FMin), from + delta, qint64(FMax)));
    // Setting the text emits textChanged, so the dialog's explanation follows each step.
    FAssociate->setText(QString::number(FPosition));
}

// ---------------------------------------------------------------------------

TfrmPrizeEdit::TfrmPrizeEdit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPrizeEdit"));
    setWindowTitle(QStringLiteral("编辑奖项"));
    // Fixed size with only a close button: no maximise or minimise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    BuildControls();
    FormCreate();
}

TfrmPrizeEdit::~TfrmPrizeEdit() = default;

void TfrmPrizeEdit::BuildControls() {
    imgPrize = new QLabel(this);
    imgPrize->setObjectName(QStringLiteral("imgPrize"));
    imgPrize->setScaledContents(true);
    imgPrize->setFrameShape(QFrame::StyledPanel);
    imgPrize->setFixedSize(300, 260);

    edtTitle = new QLineEdit(this);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    // Both counts start at 1, the lowest value TUpDown allows and the value ResetPrizeFields
    // restores.
    edtAllNum = new QLineEdit(QStringLiteral("1"), this);
    edtAllNum->setObjectName(QStringLiteral("edtAllNum"));
    edtPerNum = new QLineEdit(QStringLiteral("1"), this);
    edtPerNum->setObjectName(QStringLiteral("edtPerNum"));
    // The key filter drops typed non-digits; the validator keeps pasted ones out.
    for (QLineEdit* e : {edtAllNum, edtPerNum}) {
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->installEventFilter(this);
    }
    ud1 = new TUpDown(edtAllNum, kMinNum, kMaxNum, this);
    ud1->setObjectName(QStringLiteral("ud1"));
    ud2 = new TUpDown(edtPerNum, kMinNum, kMaxNum, this);
    ud2->setObjectName(QStringLiteral("ud2"));
    edtPrizeTitle = new QLineEdit(this);
    edtPrizeTitle->setObjectName(QStringLiteral("edtPrizeTitle"));
    cbbPicName = new QComboBox(this);
    cbbPicName->setObjectName(QStringLiteral("cbbPicName"));
    cbbPicName->setEditable(false);
    cbbPicName->setToolTip(QStringLiteral("显示【奖品图片】文件夹下的图片"));
    cbbPicName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbbPicName->setMinimumContentsLength(12);
    btnOpenPicFolder = new QPushButton(QStringLiteral("打开图片夹"), this);
    btnOpenPicFolder->setObjectName(QStringLiteral("btnOpenPicFolder"));
    btnOpenPicFolder->setToolTip(QStringLiteral("打开【奖品图片】文件夹"));
    btnRefreshPicList = new QPushButton(QStringLiteral("刷新图片列表"), this);
    btnRefreshPicList->setObjectName(QStringLiteral("btnRefreshPicList"));
    lblPrizeTimes = new QLabel(QStringLiteral("暂无说明"), this);
    lblPrizeTimes->setObjectName(QStringLiteral("lblPrizeTimes"));
    lblPrizeTimes->setWordWrap(true);
    SetTextColor(lblPrizeTimes, Qt::red);
    lblMsg = new QLabel(QString(12, QLatin1Char(' ')), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    SetTextColor(lblMsg, Qt::red);
    // Hidden holder of the id of the prize being edited; it starts at 0, which SavePrize refuses
    // as an id to update.
    lblID = new QLabel(QStringLiteral("0"), this);
    lblID->setObjectName(QStringLiteral("lblID"));
    lblID->hide();
    // The caller sets the caption for each opening, and SavePrize acts on it.
    btnSave = new QPushButton(this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Enter in any field saves, because the key filter lets Enter through.
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* fields = new QGridLayout;
    int row = 0;
    fields->addWidget(makeLabel(this, QStringLiteral("奖项名称:")), row, 0);
    fields->addWidget(edtTitle, row++, 1, 1, 2);
    // Adds one row of edit plus arrows and advances the shared row counter, which is captured by
    // reference.
    auto numberRow = [&](const QString& caption, QLineEdit* edit, TUpDown* ud) {
        auto* box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(edit);
        box->addWidget(ud);
        box->addStretch();
        edit->setFixedWidth(80);
        fields->addWidget(makeLabel(this, caption), row, 0);
        fields->addLayout(box, row++, 1, 1, 2);
    };
    numberRow(QStringLiteral("中奖名额:"), edtAllNum, ud1);
    numberRow(QStringLiteral("每次抽取:"), edtPerNum, ud2);
    fields->addWidget(makeLabel(this, QStringLiteral("奖品名称:")), row, 0);
    fields->addWidget(edtPrizeTitle, row++, 1, 1, 2);
    fields->addWidget(makeLabel(this, QStringLiteral("奖品图片:")), row, 0);
    fields->addWidget(cbbPicName, row++, 1, 1, 2);
    fields->addWidget(btnOpenPicFolder, row, 1);
    fields->addWidget(btnRefreshPicList, row++, 2);
    auto* explainCaption = makeLabel(this, QStringLiteral("抽奖说明:"));
    explainCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    fields->addWidget(explainCaption, row, 0);
    fields->addWidget(lblPrizeTimes, row++, 1, 1, 2);
    // The empty row below the explanation takes the spare height, keeping the fields at the top.
    fields->setRowStretch(row, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(imgPrize, 0, Qt::AlignTop);
    top->addLayout(fields, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblMsg, 1);
    bottom->addWidget(btnSave);
    bottom->addWidget(btnCancel);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    root->addLayout(bottom);

    setTabOrder(edtTitle, edtAllNum);
    setTabOrder(edtAllNum, edtPerNum);
    setTabOrder(edtPerNum, edtPrizeTitle);
    setTabOrder(edtPrizeTitle, cbbPicName);
    setTabOrder(cbbPicName, btnOpenPicFolder);
    setTabOrder(btnOpenPicFolder, btnRefreshPicList);
    setTabOrder(btnRefreshPicList, btnSave);
    setTabOrder(btnSave, btnCancel);
    edtTitle->setFocus();
    setFixedSize(660, 340);

    // Esc must close the window whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    connect(btnSave, &QPushButton::clicked, this, &TfrmPrizeEdit::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPrizeEdit::btnCancelClick);
    connect(btnOpenPicFolder, &QPushButton::clicked, this, &TfrmPrizeEdit::btnOpenPicFolderClick);
    connect(btnRefreshPicList, &QPushButton::clicked, this, &TfrmPrizeEdit::btnRefreshPicListClick);
    // Only a user's choice shows the picture; selections made from code do not.
    connect(cbbPicName, &QComboBox::activated, this, &TfrmPrizeEdit::cbbPicNameChange);
    // Both boxes feed the same handler, and textChanged also fires for text set from code, so
    // LoadPrizeRow, ResetPrizeFields and each arrow step refresh the explanation.
    connect(edtAllNum, &QLineEdit::textChanged, this, &TfrmPrizeEdit::edtAllNumChange);
    connect(edtPerNum, &QLineEdit::textChanged, this, &TfrmPrizeEdit::edtAllNumChange);
}

QString TfrmPrizeEdit::PictureFolder() const {
    // Ends with a slash so ShowPicture can append a picture name directly.
    return ProgramFolder() + QStringLiteral("/Data/奖品图片/");
}

void TfrmPrizeEdit::FormCreate() {
    // The picture list is read once here; later changes to the folder appear only after 刷新图片列表.
    RefreshPictureList();
}

void TfrmPrizeEdit::FormShow() {}

void TfrmPrizeEdit::FormClose() {
    ResetPrizeFields();
}

void TfrmPrizeEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Every way of closing (Esc, 取消, the title bar, a save) ends here.
void TfrmPrizeEdit::done(int result) {
    // The reset comes before the base done(), so the fields are cleared whether the dialog was
    // accepted or rejected; a caller must therefore load a row before each exec.
    FormClose();
    QDialog::done(result);
}

bool TfrmPrizeEdit::FormKeyDown(int key) {
    if (key != Qt::Key_Escape)
        return false;
    reject();
    return true;
}

bool TfrmPrizeEdit::edtAllNumKeyPress(const QString& typed) {
    if (typed.isEmpty())
        return true; // not a character: arrows, Delete, Home...
    const QChar c = typed.at(0);
    // Only ASCII digits and Backspace count as allowed text; letters, signs and full-width digits
    // are rejected.
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('\b'))
        return true;
    // Enter, Esc, Tab and the editing shortcuts are no typed text.
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

bool TfrmPrizeEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Esc is checked first for every watched child, so it closes the dialog even from a count
        // box.
        if (FormKeyDown(key->key()))
            return true;
        if (watched == edtAllNum || watched == edtPerNum) {
            TUpDown* ud = watched == edtAllNum ? ud1 : ud2;
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                // Up and Down step the box's own TUpDown and are swallowed, so the caret does not
                // move.
                ud->StepBy(key->key() == Qt::Key_Up ? 1 : -1);
                return true;
            }
            // Returning true drops the character before the line edit sees it.
            if (!edtAllNumKeyPress(key->text()))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmPrizeEdit::ReadNumber(const QLineEdit* edit, const QString& emptyText,
                               const QString& invalidText, int* value, QString* error) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString text = edit->text();
    if (text.trimmed().isEmpty()) {
        *error = emptyText;
        return false;
    }
    // The text must be all ASCII digits; text with a space, or a value too large for an int such
    // as 99999999999, fails and reports invalidText. 0 passes here and is judged by the caller.
    bool ok = digits.match(text).hasMatch();
    if (ok)
        *value = text.toInt(&ok);
    if (!ok)
        *error = invalidText;
    return ok;
}

bool TfrmPrizeEdit::UpdateRoundExplanation(int* allNum, int* perNum) {
    const QString wrong = QStringLiteral("设置有误");
    int a = 0;
    int p = 0;
    QString perError;
    // The per-draw count is read first so that its zero check can take precedence.
    const bool perOk = ReadNumber(edtPerNum, QStringLiteral("请输入每次抽取名额！"),
                                  QStringLiteral("每次抽取名额无效！"), &p, &perError);
    // A per-round count of 0 is reported whatever the other box holds.
    if (perOk && p == 0) {
        lblMsg->setText(QStringLiteral("每次抽取名额不能为0！"));
        lblPrizeTimes->setText(wrong);
        return false;
    }
    QString allError;
    const bool allOk = ReadNumber(edtAllNum, QStringLiteral("请输入中奖名额！"),
                                  QStringLiteral("中奖名额无效！"), &a, &allError);
    if (!allOk || !perOk) {
        // When both boxes fail, the message for the total is the one shown.
        lblMsg->setText(allOk ? perError : allError);
        lblPrizeTimes->setText(wrong);
        return false;
    }
    // This also rejects a total of 0, since the per-draw count is at least 1 here.
    if (a < p) {
        lblMsg->setText(QStringLiteral("中奖名额不能小于每次抽取名额！"));
        lblPrizeTimes->setText(wrong);
        return false;
    }
    // Draws needed, rounded up. A total of 10 with 3 per draw gives 4 draws and a remainder of 1,
    // so the text says the first 3 draws take 3 each and the last takes 1; 9 with 3 per draw gives
    // 3 equal draws.
    const qint64 rounds = qint64(std::ceil(double(a) / double(p)));
    const int rest = a % p;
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
    lblMsg->clear();
    lblPrizeTimes->setText(text);
    // Outputs are written only on success and only through non-null pointers; edtAllNumChange
    // passes none.
    if (allNum)
        *allNum = a;
    if (perNum)
        *perNum = p;
    return true;
}

void TfrmPrizeEdit::edtAllNumChange() {
    UpdateRoundExplanation();
}

void TfrmPrizeEdit::RefreshPictureList() {
    ListFiles(PictureFolder(), cbbPicName);
    // The no-picture entry is appended after the files, so it is the last item, where
    // ChosenPicName looks for it.
    cbbPicName->addItem(kNoPicture);
    // Leaves nothing chosen, which ChosenPicName treats as no picture.
    cbbPicName->setCurrentIndex(-1);
}

void TfrmPrizeEdit::btnRefreshPicListClick() {
    RefreshPictureList();
}

void TfrmPrizeEdit::btnOpenPicFolderClick() {
    ShellOpen(PictureFolder());
}

// The entry "不显示奖品图片" is always the last one; it, like no choice, means no picture.
QString TfrmPrizeEdit::ChosenPicName() const {
    const int index = cbbPicName->currentIndex();
    if (index < 0 || index == cbbPicName->count() - 1)
        return QString();
    return cbbPicName->itemText(index);
}

void TfrmPrizeEdit::ShowPicture(const QString& picName) {
    const QString path = PictureFolder() + picName;
    QPixmap picture;
    // Only a named, existing file is loaded; otherwise the pixmap stays null.
    if (!picName.isEmpty() && QFileInfo(path).isFile())
        picture.load(path);
    if (picture.isNull())
        imgPrize->clear(); // none chosen, file gone, or no picture the platform can read
    else
        imgPrize->setPixmap(picture);
}

void TfrmPrizeEdit::cbbPicNameChange() {
    ShowPicture(ChosenPicName());
}

void TfrmPrizeEdit::LoadPrizeRow(const QStringList& prizeRow) {
    // Indices follow the prize grid's columns: 1 id, 2 title, 3 total, 4 per draw, 6 prize name, 7
    // picture, while cells 5 and 8 are not edited. value() yields an empty string for a missing
    // index.
    lblID->setText(prizeRow.value(1));
    edtTitle->setText(prizeRow.value(2));
    edtAllNum->setText(prizeRow.value(3));
    edtPerNum->setText(prizeRow.value(4));
    edtPrizeTitle->setText(prizeRow.value(6));
    SelectComboItem(cbbPicName, prizeRow.value(7));
    // The picture is shown from the stored name itself, whatever SelectComboItem manages to
    // select.
    ShowPicture(prizeRow.value(7));
}

void TfrmPrizeEdit::ResetPrizeFields() {
    // A refused save's message belongs to that attempt, not to the next showing.
    lblMsg->clear();
    edtTitle->clear();
    edtAllNum->setText(QStringLiteral("1"));
    edtPerNum->setText(QStringLiteral("1"));
    edtPrizeTitle->clear();
    cbbPicName->setCurrentIndex(-1);
    imgPrize->clear();
}

bool TfrmPrizeEdit::SavePrize() {
    int allNum = 0;
    int perNum = 0;
    // Unusable numbers: the explanation's message stays in lblMsg.
    if (!UpdateRoundExplanation(&allNum, &perNum))
        return false;
    const QString title = edtTitle->text();
    // Checked after the counts, so a count message takes precedence over a missing title.
    if (title.trimmed().isEmpty()) {
        lblMsg->setText(QStringLiteral("请输入奖项名称！"));
        return false;
    }
    QStringList lines;
    if (btnSave->text() == kAddCaption) {
        const QString values = QuoteSql(title) + QStringLiteral(", ") + QString::number(allNum) +
                               QStringLiteral(", ") + QString::number(perNum) +
                               QStringLiteral(", ") + QuoteSql(edtPrizeTitle->text()) +
                               QStringLiteral(", ") + QuoteSql(ChosenPicName());
        // lblID still holds the prize edited last: a new prize never uses it.
        const qint64 sort =
            SelectMax(QStringLiteral("tb_Prize"), QStringLiteral("Sort"), kDatabaseFile) + 1;
        lines << QStringLiteral(" insert into tb_Prize(Title, AllNum, PerNum, PrizeTitle, "
                                "PicName, Sort) ")
              << QStringLiteral(" values(") + values + QStringLiteral(", ") +
                     QString::number(sort) + QStringLiteral(") ");
    } else if (btnSave->text() == kEditCaption) {
        bool ok = false;
        // The id must parse as a positive number; the initial 0 or an empty cell stops the update
        // with a message.
        const qint64 id = lblID->text().toLongLong(&ok);
        if (!ok || id <= 0) {
            lblMsg->setText(QStringLiteral("没有要修改的奖项！"));
            return false;
        }
        // Sort is not among the updated columns, so editing keeps the prize's place.
        lines << QStringLiteral(" update tb_Prize set ")
              << QStringLiteral(" Title =") + QuoteSql(title) + QLatin1Char(',')
              << QStringLiteral(" AllNum =") + QString::number(allNum) + QLatin1Char(',')
              << QStringLiteral(" PerNum =") + QString::number(perNum) + QLatin1Char(',')
              << QStringLiteral(" PrizeTitle =") + QuoteSql(edtPrizeTitle->text()) +
                     QLatin1Char(',')
              << QStringLiteral(" PicName =") + QuoteSql(ChosenPicName())
              << QStringLiteral(" where id =") + QString::number(id);
    } else {
        // A caption other than the two known ones saves nothing and shows no message.
        return false;
    }
    if (!ExecSql(JoinSqlLines(lines), kDatabaseFile)) {
        // On failure the dialog stays open with its fields intact, so the user can try again.
        lblMsg->setText(QStringLiteral("保存失败！"));
        return false;
    }
    // The callback runs while the dialog is still open, before done() clears the fields.
    if (OnPrizeSaved)
        OnPrizeSaved(QStringLiteral("保存成功！"));
    accept();
    return true;
}

void TfrmPrizeEdit::btnSaveClick() {
    // SavePrize's result is not needed here, because a successful save closes the dialog itself.
    RunUserAction([this] { SavePrize(); });
}

void TfrmPrizeEdit::btnCancelClick() {
    reject();
}
