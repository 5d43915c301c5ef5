#include "ui/names/NameImportWindow.h"

#include "core/names/NameImport.h"
#include "core/support/AppError.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/UserAction.h"
#include "ui/common/WidgetHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kProgressSteps = 1000;

// Two of the sample names have two characters with a full-width blank
// between them, so all four lines are equally wide.
const char16_t kSampleLines[] = u"陈晓明\n林\u3000芳\n赵子轩\n王\u3000磊";

QLabel* redLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    setTextColor(l, Qt::red);
    return l;
}

} // namespace

NameImportWindow::NameImportWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmNameImport"));
    setWindowTitle(QStringLiteral("导入名单"));
    buildControls();
}

void NameImportWindow::buildControls() {
    resize(860, 600);

    grpEdit = new QGroupBox(QStringLiteral("第一步：编辑名单"), this);
    grpEdit->setObjectName(QStringLiteral("grpEdit"));
    lblNote = redLabel(grpEdit, "lblNote",
                       QStringList{QStringLiteral("注意: "),
                                   QStringLiteral("1. 把 txt 或 Excel等等 "
                                                  "里面的名单内容复制粘贴到左下侧的输入框中；"),
                                   QStringLiteral("2. 一个参选人占一行，抽奖时是随机抽取的，"
                                                  "非顺序滚动，可以不打乱名单；"),
                                   QStringLiteral("3. 同名同姓的参选人请务必加以区分，如："
                                                  "李四（财务部） 、李四（人事部）；"),
                                   QStringLiteral("4.为了抽奖滚动时整齐好看，"
                                                  "保存名单前建议进行名单等长处理。"),
                                   QString(), QString(), QString()}
                           .join(QLatin1Char('\n')));
    auto* rowCaption = new QLabel(QStringLiteral("当前总行数:"), grpEdit);
    rowCaption->setObjectName(QStringLiteral("lblRowCountCaption"));
    lblRowCount = redLabel(grpEdit, "lblRowCount", QStringLiteral("4"));
    btnReadFile = new QPushButton(QStringLiteral("从文件读取…"), grpEdit);
    btnReadFile->setObjectName(QStringLiteral("btnReadFile"));
    btnReadFile->setAutoDefault(false);
    mmName = new QPlainTextEdit(grpEdit);
    mmName->setObjectName(QStringLiteral("mmName"));
    // One line of the area is one participant, however long.
    mmName->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmName->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont big = mmName->font();
    big.setPointSize(16);
    big.setBold(true);
    mmName->setFont(big);
    mmName->setPlainText(QString::fromUtf16(kSampleLines));

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(rowCaption);
    countRow->addWidget(lblRowCount);
    countRow->addStretch(1);
    countRow->addWidget(btnReadFile);
    auto* editLayout = new QVBoxLayout(grpEdit);
    editLayout->addWidget(lblNote);
    editLayout->addLayout(countRow);
    editLayout->addWidget(mmName, 1);

    grpImport = new QGroupBox(QStringLiteral("第二步：导入名单"), this);
    grpImport->setObjectName(QStringLiteral("grpImport"));
    grpImport->setFixedWidth(220);
    auto* counters = new QGridLayout;
    auto counter = [&](int row, const char* captionName, const QString& caption, const char* name) {
        auto* c = new QLabel(caption, grpImport);
        c->setObjectName(QLatin1String(captionName));
        counters->addWidget(c, row, 0);
        QLabel* value = redLabel(grpImport, name, QStringLiteral("0"));
        counters->addWidget(value, row, 1);
        return value;
    };
    lblSaveCount = counter(0, "lblSaveCaption", QStringLiteral("成功导入记录:"), "lblSaveCount");
    lblRepeatCount =
        counter(1, "lblRepeatCaption", QStringLiteral("排除重复记录:"), "lblRepeatCount");
    lblEmptyCount = counter(2, "lblEmptyCaption", QStringLiteral("排除空行记录:"), "lblEmptyCount");
    counters->setColumnStretch(1, 1);
    btnImport = new QPushButton(QStringLiteral("导入左侧名单"), grpImport);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setDefault(true);
    btnClean = new QPushButton(QStringLiteral("清空左侧名单"), grpImport);
    btnClean->setObjectName(QStringLiteral("btnClean"));
    btnClean->setAutoDefault(false);
    prgProgress = new QProgressBar(grpImport);
    prgProgress->setObjectName(QStringLiteral("prgProgress"));
    prgProgress->setRange(0, kProgressSteps);
    prgProgress->setValue(0);
    prgProgress->setTextVisible(false);
    auto* importLayout = new QVBoxLayout(grpImport);
    importLayout->addLayout(counters);
    importLayout->addSpacing(12);
    importLayout->addWidget(btnImport);
    importLayout->addWidget(btnClean);
    importLayout->addWidget(prgProgress);
    importLayout->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grpEdit, 1);
    layout->addWidget(grpImport);

    connect(btnImport, &QPushButton::clicked, this,
            [this] { runUserAction([this] { importLines(); }); });
    connect(btnClean, &QPushButton::clicked, this, [this] { clearText(); });
    connect(btnReadFile, &QPushButton::clicked, this,
            [this] { runUserAction([this] { readFromFile(); }); });
    connect(mmName, &QPlainTextEdit::textChanged, this, [this] { updateLineCount(); });

    // The window sees keys before its controls (Esc, Enter).
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void NameImportWindow::updateLineCount() {
    lblRowCount->setText(QString::number(NameImport::countLines(mmName->document()->toRawText())));
}

void NameImportWindow::clearText() {
    if (m_busy)
        return;
    mmName->clear();
    lblRowCount->setText(QStringLiteral("0"));
}

void NameImportWindow::readFromFile() {
    if (m_busy || !readListFile)
        return;
    const std::optional<QStringList> lines = readListFile();
    if (lines)
        mmName->setPlainText(lines->join(QLatin1Char('\n')));
}

void NameImportWindow::importLines() {
    if (m_busy)
        return; // a second click while an import goes
    for (QLabel* l : {lblSaveCount, lblRepeatCount, lblEmptyCount})
        l->setText(QStringLiteral("0"));
    prgProgress->setValue(0);
    // The lines as they are now; the area cannot change until the import ends.
    const QStringList lines = NameImport::splitLines(mmName->document()->toRawText());
    setBusy(true);
    auto show = [this](const NameCounts& c) {
        lblSaveCount->setText(QString::number(c.stored));
        lblRepeatCount->setText(QString::number(c.duplicates));
        lblEmptyCount->setText(QString::number(c.empty));
    };
    const RunResult result = NameImport::importNames(lines, [&](const RunProgress& p) {
        show(p.counts);
        if (p.total > 0)
            prgProgress->setValue(int(p.done * kProgressSteps / p.total));
        QCoreApplication::processEvents();
    });
    show(result.counts);
    if (result.complete)
        prgProgress->setValue(kProgressSteps);
    setBusy(false);
    Q_EMIT storingFinished();
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        close();
    }
    for (const QString& error : result.statementErrors)
        showPlainMessage(error);
    if (!result.error.isEmpty())
        throw AppError(result.error);
}

void NameImportWindow::setBusy(bool busy) {
    m_busy = busy;
    mmName->setReadOnly(busy);
    for (QPushButton* b : {btnImport, btnClean, btnReadFile})
        b->setEnabled(!busy);
    Q_EMIT busyChanged(busy);
}

bool NameImportWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
        // Enter belongs to the text area; elsewhere it clicks the focused
        // button, or the default one.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched != mmName &&
            watched != mmName->viewport()) {
            auto* focused = qobject_cast<QPushButton*>(watched);
            (focused ? focused : btnImport)->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NameImportWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnImport->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NameImportWindow::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event); // hides; the window lives until the program ends
}

void NameImportWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_placed || event->spontaneous())
        return;
    m_placed = true;
    if (QWidget* owner = parentWidget()) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->window()->frameGeometry().center());
        move(frame.topLeft());
    }
}
