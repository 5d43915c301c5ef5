/*
 * Builds and drives the number generator dialog: digit-only fields with spinners feed fields(),
 * which updatePreview() and generate() pass to NumberGenerator for the preview text, the checked
 * plan and the stored run. generate() screens the plan with refuseRun() and then runs the store
 * loop with two callbacks: one updates the counters and pumps the event loop, the other reads
 * m_stopRequested. Because events are processed mid-run, cancel(), reject() and closeEvent() only
 * set flags while m_busy is true, and generate() carries out a pending close once the run has
 * ended. setBusy() keeps the Save button, busyChanged and the bulk-work signals in step.
 */
#include "ui/names/NumberGeneratorDialog.h"

#include "core/names/NumberGenerator.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/UpDown.h"
#include "ui/common/UserAction.h"
#include "ui/common/WidgetHelpers.h"
#include "ui/names/RunProgressBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Number fields take the digits 0-9 and Backspace only; every other typed
// character is dropped, control characters and the clipboard shortcuts too.
class DigitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Only key presses are screened; every other event goes to the base filter, and returning true
    // swallows the key.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // These shortcuts are swallowed before the character test, so a paste or an undo can never
        // bring non-digit text into a field.
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Undo) ||
            key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll))
            return true;
        // Returning false lets the dialog act on these keys: Enter presses the default Save
        // button, Esc reaches reject(), and Tab moves the focus.
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false; // the dialog's keys, not characters of the field
        default:
            break;
        }
        const QString text = key->text();
        if (text.isEmpty())
            return false; // arrows, Delete, Home: not characters
        // Only a single digit or the backspace character passes; longer text, such as an input
        // method's composed string, is dropped.
        if (text.size() == 1 && ((text[0] >= u'0' && text[0] <= u'9') || text[0] == u'\b'))
            return false;
        return true;
    }
};

// Width and any other value fall through to the return after the switch, so every field gets a
// name.
QString fieldName(NumberGenerator::Field field) {
    switch (field) {
    case NumberGenerator::Field::Start:
        return QStringLiteral("起始数字");
    case NumberGenerator::Field::End:
        return QStringLiteral("结束数字");
    case NumberGenerator::Field::Width:
        break;
    }
    return QStringLiteral("固定位数");
}

// A count with digit grouping, so a slip of one zero shows at a glance.
QString groupedCount(qint64 n) {
    // The English locale is fixed so that grouping does not follow the system locale, e.g. 1000000
    // shows as "1,000,000".
    return QLocale(QLocale::English).toString(n);
}

} // namespace

// A fixed-size dialog with only a title bar and a close button.
NumberGeneratorDialog::NumberGeneratorDialog(Store& store, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_store(store) {
    setObjectName(QStringLiteral("frmCreateNum"));
    setWindowTitle(QStringLiteral("自动生成号码"));
    setModal(true);
    buildControls();
}

void NumberGeneratorDialog::buildControls() {
    m_paramsGroup = new QGroupBox(QStringLiteral("参数设置"), this);
    m_paramsGroup->setObjectName(QStringLiteral("grpParams"));
    auto* grid = new QGridLayout(m_paramsGroup);
    // One filter, parented to the dialog, is shared by every number field.
    auto* digits = new DigitFilter(this);

    // The helpers capture row by reference and place their widget in the current row, so each
    // field line ends with ++row.
    int row = 0;
    auto caption = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, m_paramsGroup);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, 0, Qt::AlignRight);
        return l;
    };
    auto edit = [&](const char* name, const QString& text, int maxLength) {
        auto* e = new QLineEdit(text, m_paramsGroup);
        e->setObjectName(QLatin1String(name));
        // A length of 0 keeps QLineEdit's default limit.
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        grid->addWidget(e, row, 1);
        return e;
    };
    // Each spinner is given its field and range, and it installs the digit filter on that field.
    auto spinner = [&](const char* name, QLineEdit* field, int minimum, int maximum) {
        auto* s = new UpDown(field, minimum, maximum, m_paramsGroup);
        s->setObjectName(QLatin1String(name));
        grid->addWidget(s, row, 2);
        field->installEventFilter(digits);
        return s;
    };

    caption("lblStartNum", QStringLiteral("起始数字:"));
    m_startNumEdit = edit("edtStartNum", QStringLiteral("1"), 10);
    m_startNumSpin = spinner("udStartNum", m_startNumEdit, 1, 100000);
    ++row;
    caption("lblEndNum", QStringLiteral("结束数字:"));
    m_endNumEdit = edit("edtEndNum", QStringLiteral("100"), 10);
    m_endNumSpin = spinner("udEndNum", m_endNumEdit, 1, 100000);
    ++row;
    caption("lblPrefix", QStringLiteral("前缀(可选):"));
    m_prefixEdit = edit("edtPrefix", QString(), 0);
    ++row;
    caption("lblSuffix", QStringLiteral("后缀(可选):"));
    m_suffixEdit = edit("edtSuffix", QString(), 0);
    ++row;
    m_removeStrCheck = new QCheckBox(QStringLiteral("排除包含的数字:"), m_paramsGroup);
    m_removeStrCheck->setObjectName(QStringLiteral("chkRemoveStr"));
    m_removeStrCheck->setChecked(true);
    grid->addWidget(m_removeStrCheck, row, 0, Qt::AlignRight);
    m_removeStrEdit = edit("edtRemoveStr", QStringLiteral("4"), 0);
    // The exclusion field has no spinner, so the filter is installed here; it holds the digits to
    // leave out, "4" by default.
    m_removeStrEdit->installEventFilter(digits);
    ++row;
    caption("lblFixLong", QStringLiteral("固定位数(不足补0):"));
    m_fixLongEdit = edit("edtFixLong", QStringLiteral("3"), 10);
    m_fixLongSpin = spinner("udFixLong", m_fixLongEdit, 1, 20);
    ++row;

    auto display = [&](const char* captionName, const QString& captionText, const char* name,
                       const QString& text) {
        caption(captionName, captionText);
        QLabel* l = redLabel(m_paramsGroup, name, text);
        // Unlike the field lines, a display line advances row itself.
        grid->addWidget(l, row++, 1, 1, 2);
        return l;
    };
    m_previewDataLabel =
        display("lblPreviewCaption", QStringLiteral("生成数据:"), "lblPreviewData", "001 - 100");
    m_saveCountLabel = display("lblSaveCaption", QStringLiteral("已保存:"), "lblSaveCount", "0");
    m_repeatCountLabel =
        display("lblRepeatCaption", QStringLiteral("已重复:"), "lblRepeatCount", "0");
    m_removeCountLabel =
        display("lblRemoveCaption", QStringLiteral("已排除:"), "lblRemoveCount", "0");

    m_msgLabel = redLabel(this, "lblMsg", QString());
    m_msgLabel->setWordWrap(true);
    m_progressBar = new RunProgressBar(this);

    m_okButton = new QPushButton(QStringLiteral("保存"), this);
    m_okButton->setObjectName(QStringLiteral("btnOK"));
    // With Save as default and Cancel never auto-default, Enter means Save even while Cancel has
    // the focus.
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("btnCancel"));
    m_cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_paramsGroup);
    layout->addWidget(m_msgLabel);
    layout->addWidget(m_progressBar);
    layout->addLayout(buttons);

    for (QLineEdit* e : {m_startNumEdit, m_endNumEdit, m_prefixEdit, m_suffixEdit, m_fixLongEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    // The checkbox starts checked, which matches the field's enabled state; from then on toggling
    // it enables or disables the field.
    connect(m_removeStrCheck, &QCheckBox::toggled, m_removeStrEdit, &QLineEdit::setEnabled);
    connect(m_okButton, &QPushButton::clicked, this,
            [this] { runUserAction([this] { generate(); }); });
    connect(m_cancelButton, &QPushButton::clicked, this, &NumberGeneratorDialog::cancel);

    // Room for a long message line without the size changing.
    m_msgLabel->setMinimumHeight(2 * m_msgLabel->fontMetrics().height());
    // The width is at least 380. The minimum height of the message line is set first, so its two
    // lines are part of the fixed height.
    setFixedSize(qMax(sizeHint().width(), 380), sizeHint().height());
}

NumberGenerator::Fields NumberGeneratorDialog::fields() const {
    NumberGenerator::Fields f;
    f.start = m_startNumEdit->text();
    f.end = m_endNumEdit->text();
    f.prefix = m_prefixEdit->text();
    f.suffix = m_suffixEdit->text();
    f.width = m_fixLongEdit->text();
    f.excluded = m_removeStrEdit->text();
    f.excludeOn = m_removeStrCheck->isChecked();
    return f;
}

void NumberGeneratorDialog::updatePreview() {
    const NumberGenerator::Fields f = fields();
    const NumberGenerator::Preview preview = NumberGenerator::makePreview(f);
    // The width is rewritten with signals blocked; otherwise textChanged would call updatePreview
    // again.
    if (preview.raisedWidth) {
        // Writing the field previews again with the same result; once is enough.
        const QSignalBlocker block(m_fixLongEdit);
        m_fixLongEdit->setText(QString::number(*preview.raisedWidth));
    }
    // Returning here leaves the last good preview text in place.
    if (preview.failed) {
        m_msgLabel->setText(fieldName(*preview.failed) +
                          QStringLiteral("不是有效的整数，预览未更新。"));
        return;
    }
    m_previewDataLabel->setText(*preview.text);
    m_msgLabel->clear();
}

void NumberGeneratorDialog::generate() {
    // processEvents during a run can deliver a second click before the disabled button takes
    // effect, so this guard stops a nested run.
    if (m_busy)
        return; // a second click while a run goes
    const NumberGenerator::PlanOrError read = NumberGenerator::readPlan(fields());
    if (!read.plan) {
        m_msgLabel->setText(fieldName(*read.failed) +
                          QStringLiteral("不是有效的整数，未生成任何号码。"));
        return;
    }
    m_msgLabel->clear();
    // Tested in order: a rolling round, the hard limit, then the confirmation for a long run.
    if (refuseRun(NumberGenerator::runSize(*read.plan)))
        return;
    m_progressBar->restart();
    m_stopRequested = false;
    setBusy(true);
    // The draw is free again however the run ends.
    auto ended = qScopeGuard([this] {
        if (m_busy)
            setBusy(false);
    });
    const RunResult result = NumberGenerator::generateNumbers(
        m_store, *read.plan,
        [this](const RunProgress& p) {
            showCounts(p.counts, false);
            m_progressBar->showProgress(p);
            // Pumping events here lets 取消 and close requests arrive during the run; they only set
            // m_stopRequested or m_closeAfterRun.
            QCoreApplication::processEvents();
        },
        [this] { return m_stopRequested; });
    showCounts(result.counts, true);
    m_progressBar->finish(result);
    setBusy(false);
    tellStopped(result);
    Q_EMIT storingFinished();
    // A close asked for during the run is carried out now. The base reject is called directly
    // because the flag has just been cleared and the run is over.
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        QDialog::reject();
    }
    // Errors are reported after the counts, the bar and the signals are final, and after any
    // deferred close.
    reportRunErrors(result, QStringLiteral("生成号码"));
}

bool NumberGeneratorDialog::refuseRun(qint64 size) {
    if (m_roundRunning) {
        showPlainMessage(QStringLiteral("正在抽奖，现在不能生成号码。请先按空格键停止本轮抽奖，"
                                        "再生成号码。"));
        return true;
    }
    if (size > NumberGenerator::kMaxRun) {
        showError(QStringLiteral("一次最多生成 ") + groupedCount(NumberGenerator::kMaxRun) +
                  QStringLiteral(" 个号码，现在的起始数字和结束数字要生成 ") + groupedCount(size) +
                  QStringLiteral(" 个，没有生成任何号码。请检查结束数字，或分几次生成。"));
        return true;
    }
    // Only runs above kAskAbove ask, and the question defaults to No, so pressing Enter declines.
    if (size > NumberGenerator::kAskAbove &&
        !askYesNoDefaultNo(QStringLiteral("将生成 ") + groupedCount(size) +
                           QStringLiteral(" 个号码，需要较长时间（生成时可以按“取消”停止）。"
                                          "是否继续生成？")))
        return true;
    return false;
}

void NumberGeneratorDialog::tellStopped(const RunResult& result) {
    // The stop message replaces the message line that generate() cleared before the run.
    if (result.stopped)
        m_msgLabel->setText(QStringLiteral("已取消生成：已保存的 ") +
                          QString::number(result.counts.stored) +
                          QStringLiteral(" 个号码保留，其余没有生成。"));
}

void NumberGeneratorDialog::cancel() {
    if (m_busy) {
        // The generator sees this through its stop callback and ends after the current number.
        m_stopRequested = true;
        return;
    }
    reject();
}

void NumberGeneratorDialog::setRoundRunning(bool running) {
    m_roundRunning = running;
}

// During a run a display keeps the previous run's value until its counter
// first grows; at the end all three show this run's values.
void NumberGeneratorDialog::showCounts(const NameCounts& counts, bool final) {
    auto show = [final](QLabel* label, qint64 value) {
        // During a run a zero leaves the previous text; at the end zeros are written too, e.g. a
        // run with no duplicates shows "0" even if the last run had duplicates.
        if (final || value > 0)
            label->setText(QString::number(value));
    };
    show(m_saveCountLabel, counts.stored);
    show(m_repeatCountLabel, counts.duplicates);
    show(m_removeCountLabel, counts.excluded);
}

void NumberGeneratorDialog::setBusy(bool busy) {
    m_busy = busy;
    m_okButton->setEnabled(!busy);
    Q_EMIT busyChanged(busy);
    // Exactly one of the two bulk signals follows each busyChanged.
    if (busy)
        Q_EMIT bulkWorkStarted();
    else
        Q_EMIT bulkWorkEnded();
}

void NumberGeneratorDialog::reject() {
    // Esc or a reject call during a run is deferred until generate() has finished.
    if (m_busy) {
        m_closeAfterRun = true;
        return;
    }
    QDialog::reject();
}

void NumberGeneratorDialog::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        m_closeAfterRun = true;
        // The close event is ignored, so the window stays open until the run ends and generate()
        // closes it.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
