/*
 * Builds the participant import window: a text area whose lines become entries, and a side panel
 * with counters and the import, clear, photo-matching, file-reading and stop buttons. importLines
 * takes the text once. When the text has tabs it first goes through ColumnImportDialog. It then
 * runs the store import with two callbacks: a pause callback that updates the counters and
 * progress and pumps events, and a stop callback that reads the flag stopImport sets. setBusy is
 * the one place that locks the controls and tells the program through busyChanged and the
 * bulk-work signals. The handlers check m_busy because events pumped during an import can reach
 * them, and a close during an import is deferred until it ends.
 */
#include "ui/names/NameImportWindow.h"

#include "core/names/ColumnImport.h"
#include "core/names/NameImport.h"
#include "core/names/PhotoFolder.h"
#include "ui/common/Dialogs.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/UserAction.h"
#include "ui/common/WidgetHelpers.h"
#include "ui/names/ColumnImportDialog.h"
#include "ui/names/RunProgressBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Two of the sample names have two characters with a full-width blank
// between them, so all four lines are equally wide.
const char16_t kSampleLines[] = u"陈晓明\n林\u3000芳\n赵子轩\n王\u3000磊";

} // namespace

NameImportWindow::NameImportWindow(Store& store, QWidget* parent)
    : QWidget(parent, Qt::Window), m_store(store) {
    setObjectName(QStringLiteral("frmNameImport"));
    setWindowTitle(QStringLiteral("导入名单"));
    buildControls();
}

void NameImportWindow::buildControls() {
    resize(860, 600);

    m_editGroup = new QGroupBox(QStringLiteral("第一步：编辑名单"), this);
    m_editGroup->setObjectName(QStringLiteral("grpEdit"));
    // The three trailing empty strings end the note with three blank lines once joined by
    // newlines.
    m_noteLabel = redLabel(m_editGroup, "lblNote",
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
    auto* rowCaption = new QLabel(QStringLiteral("当前总行数:"), m_editGroup);
    rowCaption->setObjectName(QStringLiteral("lblRowCountCaption"));
    // Starts at 4 to match the four sample lines. Setting the sample text does not update the
    // label, because textChanged is connected only at the end of buildControls.
    m_rowCountLabel = redLabel(m_editGroup, "lblRowCount", QStringLiteral("4"));
    m_readFileButton = new QPushButton(QStringLiteral("从文件读取…"), m_editGroup);
    m_readFileButton->setObjectName(QStringLiteral("btnReadFile"));
    m_readFileButton->setAutoDefault(false);
    m_nameText = new QPlainTextEdit(m_editGroup);
    m_nameText->setObjectName(QStringLiteral("mmName"));
    // One line of the area is one participant, however long.
    m_nameText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_nameText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont big = m_nameText->font();
    // Latin and Chinese names in one face, so the lines look alike.
    if (!cjkFallbackFamily().isEmpty())
        big.setFamilies({cjkFallbackFamily(), big.family()});
    big.setPointSize(16);
    big.setBold(true);
    m_nameText->setFont(big);
    m_nameText->setPlainText(QString::fromUtf16(kSampleLines));

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(rowCaption);
    countRow->addWidget(m_rowCountLabel);
    countRow->addStretch(1);
    countRow->addWidget(m_readFileButton);
    auto* editLayout = new QVBoxLayout(m_editGroup);
    editLayout->addWidget(m_noteLabel);
    editLayout->addLayout(countRow);
    editLayout->addWidget(m_nameText, 1);

    m_importGroup = new QGroupBox(QStringLiteral("第二步：导入名单"), this);
    m_importGroup->setObjectName(QStringLiteral("grpImport"));
    m_importGroup->setFixedWidth(220);
    auto* counters = new QGridLayout;
    // Each counter is a caption in grid column 0 and a red value label in column 1; the value
    // label is returned so the window can update it.
    auto counter = [&](int row, const char* captionName, const QString& caption, const char* name) {
        auto* c = new QLabel(caption, m_importGroup);
        c->setObjectName(QLatin1String(captionName));
        counters->addWidget(c, row, 0);
        QLabel* value = redLabel(m_importGroup, name, QStringLiteral("0"));
        counters->addWidget(value, row, 1);
        return value;
    };
    m_saveCountLabel =
        counter(0, "lblSaveCaption", QStringLiteral("成功导入记录:"), "lblSaveCount");
    m_repeatCountLabel =
        counter(1, "lblRepeatCaption", QStringLiteral("排除重复记录:"), "lblRepeatCount");
    m_emptyCountLabel =
        counter(2, "lblEmptyCaption", QStringLiteral("排除空行记录:"), "lblEmptyCount");
    counters->setColumnStretch(1, 1);
    m_importButton = new QPushButton(QStringLiteral("导入左侧名单"), m_importGroup);
    m_importButton->setObjectName(QStringLiteral("btnImport"));
    m_importButton->setDefault(true);
    m_cleanButton = new QPushButton(QStringLiteral("清空左侧名单"), m_importGroup);
    m_cleanButton->setObjectName(QStringLiteral("btnClean"));
    m_cleanButton->setAutoDefault(false);
    m_matchPhotosButton = new QPushButton(QStringLiteral("从照片文件夹匹配…"), m_importGroup);
    m_matchPhotosButton->setObjectName(QStringLiteral("btnMatchPhotos"));
    m_matchPhotosButton->setAutoDefault(false);
    m_progressBar = new RunProgressBar(m_importGroup);
    auto* importLayout = new QVBoxLayout(m_importGroup);
    importLayout->addLayout(counters);
    importLayout->addSpacing(12);
    importLayout->addWidget(m_importButton);
    importLayout->addWidget(m_cleanButton);
    importLayout->addWidget(m_matchPhotosButton);
    importLayout->addWidget(m_progressBar);
    importLayout->addStretch(1);
    // Must come after importLayout is built: buildStopButton inserts into that layout right after
    // the progress bar.
    buildStopButton();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_editGroup, 1);
    layout->addWidget(m_importGroup);

    connect(m_importButton, &QPushButton::clicked, this,
            [this] { runUserAction([this] { importLines(); }); });
    connect(m_cleanButton, &QPushButton::clicked, this, [this] { clearText(); });
    connect(m_matchPhotosButton, &QPushButton::clicked, this,
            [this] { runUserAction([this] { matchPhotos(); }); });
    connect(m_readFileButton, &QPushButton::clicked, this,
            [this] { runUserAction([this] { readFromFile(); }); });
    // Recounts on every change, including the text that readFromFile sets.
    connect(m_nameText, &QPlainTextEdit::textChanged, this, [this] { updateLineCount(); });

    // The window sees keys before its controls (Esc, Enter).
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// "取消" sits under the progress bar and works only while an import goes.
void NameImportWindow::buildStopButton() {
    m_stopButton = new QPushButton(QStringLiteral("取消"), m_importGroup);
    m_stopButton->setObjectName(QStringLiteral("btnStop"));
    m_stopButton->setAutoDefault(false);
    m_stopButton->setEnabled(false);
    // The cast relies on the import group's layout being the QVBoxLayout made in buildControls.
    // The button lands directly under the progress bar.
    auto* layout = static_cast<QVBoxLayout*>(m_importGroup->layout());
    layout->insertWidget(layout->indexOf(m_progressBar) + 1, m_stopButton);
    connect(m_stopButton, &QPushButton::clicked, this, [this] { stopImport(); });
}

void NameImportWindow::stopImport() {
    // Only sets the flag. The import sees it through the stop callback, which it reaches after the
    // pause callback's processEvents has let this click through.
    if (m_busy)
        m_stopRequested = true;
}

void NameImportWindow::setRoundRunning(bool running) {
    m_roundRunning = running;
}

bool NameImportWindow::refuseWhileRoundRuns() {
    if (!m_roundRunning)
        return false;
    showPlainMessage(QStringLiteral("正在抽奖，现在不能导入名单。请先按空格键停止本轮抽奖，"
                                    "再导入名单。"));
    return true;
}

void NameImportWindow::updateLineCount() {
    // Counted from the document's raw text by NameImport, not by the editor's block count.
    m_rowCountLabel->setText(
        QString::number(NameImport::countLines(m_nameText->document()->toRawText())));
}

void NameImportWindow::clearText() {
    if (m_busy)
        return;
    m_nameText->clear();
    m_rowCountLabel->setText(QStringLiteral("0"));
}

void NameImportWindow::readFromFile() {
    // readListFile is assigned from outside; while it is empty the button does nothing.
    if (m_busy || !readListFile)
        return;
    const std::optional<QStringList> lines = readListFile();
    // Lines are joined by newlines. A file with several columns arrives as tab-joined rows, which
    // the next import sends to the column dialog.
    if (lines)
        m_nameText->setPlainText(lines->join(QLatin1Char('\n')));
}

void NameImportWindow::matchPhotos() {
    if (m_busy)
        return;
    const QString folder = Dialogs::askExistingFolder(QStringLiteral("选择照片文件夹"));
    if (folder.isEmpty())
        return;
    // The store's participants are matched against the chosen folder. A non-empty error ends here
    // without the count message.
    const PhotoFolder::MatchResult r = PhotoFolder::matchFolder(m_store, folder);
    if (!r.error.isEmpty()) {
        showStoreError(QStringLiteral("照片没有匹配"), r.error);
        return;
    }
    QString text = QStringLiteral("照片文件夹中有 %1 张照片，%2 位参选人匹配到照片"
                                  "（文件名与抽奖显示内容相同），已复制到“人员照片”文件夹。")
                       .arg(r.photos)
                       .arg(r.matched);
    // Lists at most the first ten file names that were not copied, after their total.
    if (!r.notCopied.isEmpty())
        text += QStringLiteral("\r有 %1 张照片没有复制：\r").arg(r.notCopied.size()) +
                r.notCopied.mid(0, 10).join(QLatin1Char('\r'));
    showInfo(text);
    Q_EMIT storingFinished(); // the participant list shows the photos
}

void NameImportWindow::importLines() {
    if (m_busy)
        return; // a second click while an import goes
    if (refuseWhileRoundRuns())
        return;
    // The text as it is now; the area cannot change until the import ends.
    const QString text = m_nameText->document()->toRawText();
    // Tabs between texts are columns of a spreadsheet: the operator says which
    // column holds what before anything is stored.
    const bool byColumns = ColumnImport::hasColumns(text);
    // Stays empty in line mode, so its left-out lists add nothing to the counters or messages
    // below.
    ColumnImport::Prepared prepared;
    if (byColumns) {
        const ColumnImport::Rows rows = ColumnImport::rowsFromText(text);
        ColumnImportDialog dialog(rows, this);
        // A cancelled column dialog returns before the counters are reset or anything is stored.
        if (dialog.exec() != QDialog::Accepted)
            return;
        prepared = dialog.prepared();
    }
    for (QLabel* l : {m_saveCountLabel, m_repeatCountLabel, m_emptyCountLabel})
        l->setText(QStringLiteral("0"));
    m_progressBar->restart();
    // Cleared here so a stop clicked near the end of an earlier import cannot end this one.
    m_stopRequested = false;
    setBusy(true);
    // The draw is free again however the import ends.
    auto ended = qScopeGuard([this] {
        if (m_busy)
            setBusy(false);
    });
    // Rows the chooser already left out count with those the store finds.
    const qint64 leftOutDuplicates = prepared.duplicates.size();
    const qint64 leftOutBlanks = prepared.blanks.size();
    // Adds the chooser's left-out rows to the store's counts; e.g. 3 duplicates found by the store
    // plus 2 left out by the dialog show 5.
    auto show = [&](const NameCounts& c) {
        m_saveCountLabel->setText(QString::number(c.stored));
        m_repeatCountLabel->setText(QString::number(c.duplicates + leftOutDuplicates));
        m_emptyCountLabel->setText(QString::number(c.empty + leftOutBlanks));
    };
    // Runs at each pause of the import. The processEvents call lets the stop button, a close and
    // repaints happen mid-import, which is why every handler checks m_busy.
    const RunPause pause = [&](const RunProgress& p) {
        show(p.counts);
        m_progressBar->showProgress(p);
        QCoreApplication::processEvents();
    };
    const RunStop stop = [this] { return m_stopRequested; };
    // Column mode stores the entries the dialog prepared; line mode splits the raw text taken
    // above.
    const RunResult result =
        byColumns ? ColumnImport::store(m_store, prepared.entries, pause, stop)
                  : NameImport::importNames(m_store, NameImport::splitLines(text), pause, stop);
    show(result.counts);
    m_progressBar->finish(result);
    // Unlocked before storingFinished and before any message box, so the draw and the list reload
    // do not wait on the operator.
    setBusy(false);
    Q_EMIT storingFinished();
    // A close asked for during the import is carried out now, before the result messages.
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        close();
    }
    reportRunErrors(result, QStringLiteral("导入名单"));
    // Lines with control characters are summed from both sources: the store's import and the
    // column chooser.
    const qint64 junk = result.counts.junk + prepared.controls.size();
    if (junk > 0)
        showPlainMessage(QStringLiteral("有 %1 行含有控制字符（可能是粘贴进来的乱码），"
                                        "不是名字，未导入。")
                             .arg(junk));
    // Only the column chooser fills badTickets; line mode never reports it.
    if (!prepared.badTickets.isEmpty())
        showPlainMessage(QStringLiteral("有 %1 行的抽奖券数不是 1 到 1000 的整数，未导入；"
                                        "请改正后再导入这些行。")
                             .arg(prepared.badTickets.size()));
}

void NameImportWindow::setBusy(bool busy) {
    m_busy = busy;
    // The read-only text area keeps the text unchanged while an import runs. The four action
    // buttons go off and only the stop button stays on.
    m_nameText->setReadOnly(busy);
    for (QPushButton* b : {m_importButton, m_cleanButton, m_readFileButton, m_matchPhotosButton})
        b->setEnabled(!busy);
    m_stopButton->setEnabled(busy);
    Q_EMIT busyChanged(busy);
    if (busy)
        Q_EMIT bulkWorkStarted();
    else
        Q_EMIT bulkWorkEnded();
}

bool NameImportWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            // Esc closes from any control. closeEvent defers the close while an import runs.
            close();
            return true;
        }
        // Enter belongs to the text area; elsewhere it clicks the focused
        // button, or the default one.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched != m_nameText &&
            watched != m_nameText->viewport()) {
            // When a non-button control has focus, such as the group box, Enter goes to the import
            // button.
            auto* focused = qobject_cast<QPushButton*>(watched);
            (focused ? focused : m_importButton)->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NameImportWindow::keyPressEvent(QKeyEvent* event) {
    // Reached only for keys sent to the window itself; keys for its children are handled in
    // eventFilter.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_importButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NameImportWindow::closeEvent(QCloseEvent* event) {
    // The close is ignored and remembered; importLines calls close again after setBusy(false).
    if (m_busy) {
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event); // hides; the window lives until the program ends
}

void NameImportWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shows sent by the system (e.g. restoring from the task bar) and every show after the first
    // leave the window where the operator left it.
    if (m_placed || event->spontaneous())
        return;
    m_placed = true;
    if (QWidget* owner = parentWidget()) {
        QRect frame = frameGeometry();
        // Centred on the frame of the owner's top-level window.
        frame.moveCenter(owner->window()->frameGeometry().center());
        move(frame.topLeft());
    }
}
