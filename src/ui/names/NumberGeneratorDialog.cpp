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
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Undo) ||
            key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll))
            return true;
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
        if (text.size() == 1 && ((text[0] >= u'0' && text[0] <= u'9') || text[0] == u'\b'))
            return false;
        return true;
    }
};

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
    return QLocale(QLocale::English).toString(n);
}

} // namespace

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
    m_grpParams = new QGroupBox(QStringLiteral("参数设置"), this);
    m_grpParams->setObjectName(QStringLiteral("grpParams"));
    auto* grid = new QGridLayout(m_grpParams);
    auto* digits = new DigitFilter(this);

    int row = 0;
    auto caption = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, m_grpParams);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, 0, Qt::AlignRight);
        return l;
    };
    auto edit = [&](const char* name, const QString& text, int maxLength) {
        auto* e = new QLineEdit(text, m_grpParams);
        e->setObjectName(QLatin1String(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        grid->addWidget(e, row, 1);
        return e;
    };
    auto spinner = [&](const char* name, QLineEdit* field, int minimum, int maximum) {
        auto* s = new UpDown(field, minimum, maximum, m_grpParams);
        s->setObjectName(QLatin1String(name));
        grid->addWidget(s, row, 2);
        field->installEventFilter(digits);
        return s;
    };

    caption("lblStartNum", QStringLiteral("起始数字:"));
    m_edtStartNum = edit("edtStartNum", QStringLiteral("1"), 10);
    m_udStartNum = spinner("udStartNum", m_edtStartNum, 1, 100000);
    ++row;
    caption("lblEndNum", QStringLiteral("结束数字:"));
    m_edtEndNum = edit("edtEndNum", QStringLiteral("100"), 10);
    m_udEndNum = spinner("udEndNum", m_edtEndNum, 1, 100000);
    ++row;
    caption("lblPrefix", QStringLiteral("前缀(可选):"));
    m_edtPrefix = edit("edtPrefix", QString(), 0);
    ++row;
    caption("lblSuffix", QStringLiteral("后缀(可选):"));
    m_edtSuffix = edit("edtSuffix", QString(), 0);
    ++row;
    m_chkRemoveStr = new QCheckBox(QStringLiteral("排除包含的数字:"), m_grpParams);
    m_chkRemoveStr->setObjectName(QStringLiteral("chkRemoveStr"));
    m_chkRemoveStr->setChecked(true);
    grid->addWidget(m_chkRemoveStr, row, 0, Qt::AlignRight);
    m_edtRemoveStr = edit("edtRemoveStr", QStringLiteral("4"), 0);
    m_edtRemoveStr->installEventFilter(digits);
    ++row;
    caption("lblFixLong", QStringLiteral("固定位数(不足补0):"));
    m_edtFixLong = edit("edtFixLong", QStringLiteral("3"), 10);
    m_udFixLong = spinner("udFixLong", m_edtFixLong, 1, 20);
    ++row;

    auto display = [&](const char* captionName, const QString& captionText, const char* name,
                       const QString& text) {
        caption(captionName, captionText);
        QLabel* l = redLabel(m_grpParams, name, text);
        grid->addWidget(l, row++, 1, 1, 2);
        return l;
    };
    m_lblPreviewData =
        display("lblPreviewCaption", QStringLiteral("生成数据:"), "lblPreviewData", "001 - 100");
    m_lblSaveCount = display("lblSaveCaption", QStringLiteral("已保存:"), "lblSaveCount", "0");
    m_lblRepeatCount =
        display("lblRepeatCaption", QStringLiteral("已重复:"), "lblRepeatCount", "0");
    m_lblRemoveCount =
        display("lblRemoveCaption", QStringLiteral("已排除:"), "lblRemoveCount", "0");

    m_lblMsg = redLabel(this, "lblMsg", QString());
    m_lblMsg->setWordWrap(true);
    m_prgProgress = new RunProgressBar(this);

    m_btnOK = new QPushButton(QStringLiteral("保存"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grpParams);
    layout->addWidget(m_lblMsg);
    layout->addWidget(m_prgProgress);
    layout->addLayout(buttons);

    for (QLineEdit* e : {m_edtStartNum, m_edtEndNum, m_edtPrefix, m_edtSuffix, m_edtFixLong})
        connect(e, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    connect(m_chkRemoveStr, &QCheckBox::toggled, m_edtRemoveStr, &QLineEdit::setEnabled);
    connect(m_btnOK, &QPushButton::clicked, this,
            [this] { runUserAction([this] { generate(); }); });
    connect(m_btnCancel, &QPushButton::clicked, this, &NumberGeneratorDialog::cancel);

    // Room for a long message line without the size changing.
    m_lblMsg->setMinimumHeight(2 * m_lblMsg->fontMetrics().height());
    setFixedSize(qMax(sizeHint().width(), 380), sizeHint().height());
}

NumberGenerator::Fields NumberGeneratorDialog::fields() const {
    NumberGenerator::Fields f;
    f.start = m_edtStartNum->text();
    f.end = m_edtEndNum->text();
    f.prefix = m_edtPrefix->text();
    f.suffix = m_edtSuffix->text();
    f.width = m_edtFixLong->text();
    f.excluded = m_edtRemoveStr->text();
    f.excludeOn = m_chkRemoveStr->isChecked();
    return f;
}

void NumberGeneratorDialog::updatePreview() {
    const NumberGenerator::Fields f = fields();
    const NumberGenerator::Preview preview = NumberGenerator::makePreview(f);
    if (preview.raisedWidth) {
        // Writing the field previews again with the same result; once is enough.
        const QSignalBlocker block(m_edtFixLong);
        m_edtFixLong->setText(QString::number(*preview.raisedWidth));
    }
    if (preview.failed) {
        m_lblMsg->setText(fieldName(*preview.failed) +
                          QStringLiteral("不是有效的整数，预览未更新。"));
        return;
    }
    m_lblPreviewData->setText(*preview.text);
    m_lblMsg->clear();
}

void NumberGeneratorDialog::generate() {
    if (m_busy)
        return; // a second click while a run goes
    const NumberGenerator::PlanOrError read = NumberGenerator::readPlan(fields());
    if (!read.plan) {
        m_lblMsg->setText(fieldName(*read.failed) +
                          QStringLiteral("不是有效的整数，未生成任何号码。"));
        return;
    }
    m_lblMsg->clear();
    if (refuseRun(NumberGenerator::runSize(*read.plan)))
        return;
    m_prgProgress->restart();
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
            m_prgProgress->showProgress(p);
            QCoreApplication::processEvents();
        },
        [this] { return m_stopRequested; });
    showCounts(result.counts, true);
    m_prgProgress->finish(result);
    setBusy(false);
    tellStopped(result);
    Q_EMIT storingFinished();
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        QDialog::reject();
    }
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
    if (size > NumberGenerator::kAskAbove &&
        !askYesNoDefaultNo(QStringLiteral("将生成 ") + groupedCount(size) +
                           QStringLiteral(" 个号码，需要较长时间（生成时可以按“取消”停止）。"
                                          "是否继续生成？")))
        return true;
    return false;
}

void NumberGeneratorDialog::tellStopped(const RunResult& result) {
    if (result.stopped)
        m_lblMsg->setText(QStringLiteral("已取消生成：已保存的 ") +
                          QString::number(result.counts.stored) +
                          QStringLiteral(" 个号码保留，其余没有生成。"));
}

void NumberGeneratorDialog::cancel() {
    if (m_busy) {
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
        if (final || value > 0)
            label->setText(QString::number(value));
    };
    show(m_lblSaveCount, counts.stored);
    show(m_lblRepeatCount, counts.duplicates);
    show(m_lblRemoveCount, counts.excluded);
}

void NumberGeneratorDialog::setBusy(bool busy) {
    m_busy = busy;
    m_btnOK->setEnabled(!busy);
    Q_EMIT busyChanged(busy);
    if (busy)
        Q_EMIT bulkWorkStarted();
    else
        Q_EMIT bulkWorkEnded();
}

void NumberGeneratorDialog::reject() {
    if (m_busy) {
        m_closeAfterRun = true;
        return;
    }
    QDialog::reject();
}

void NumberGeneratorDialog::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
