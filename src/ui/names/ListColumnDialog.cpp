/*
 * Shows a preview of a table read from a list file and lets the operator choose the column that
 * holds the participants and whether the first row is a header. The combo box holds the choice.
 * Clicks in the preview grid or on its header only move the combo. A combo change and a header
 * toggle both run showChoice, which reselects the column, greys the header row and recounts the
 * lines. readListFromFile asks for a file and reads it under a modal progress window. It reports a
 * failure or an empty table, and otherwise returns either the single column's cells or every row
 * as tab-joined lines.
 */
#include "ui/names/ListColumnDialog.h"

#include "core/support/AppError.h"
#include "ui/common/Dialogs.h"
#include "ui/common/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using ListFileReader::Table;

namespace {

// The texts the chosen column yields: every row but the header, without the
// empty cells after the last filled one (as columnLines leaves them out).
int lineCount(const Table& table, int column, bool skipHeader) {
    const int first = skipHeader ? 1 : 0;
    // Scans upward from the last row, so the count ends at the last filled cell of the column, and
    // blank cells above it still count. Rows shorter than the column count as blank. Example: rows
    // header, "A", "", "B", "" with skipHeader give first = 1; r = 4 is blank, r = 3 holds "B", so
    // 3 - 1 + 1 = 3.
    for (int r = int(table.size()) - 1; r >= first; --r) {
        const QStringList& row = table.at(r);
        if (column < row.size() && !row.at(column).trimmed().isEmpty())
            return r - first + 1;
    }
    // Zero when the column has no filled cell below the header; showChoice then disables OK.
    return 0;
}

// Stops at the first cell holding more than blanks, so a table of only blank or whitespace cells
// counts as empty.
bool hasContent(const Table& table) {
    for (const QStringList& row : table)
        for (const QString& cell : row)
            if (!cell.trimmed().isEmpty())
                return true;
    return false;
}

QString elided(const QString& text, int length) {
    // simplified() trims the text and turns line breaks and whitespace runs into single spaces, so
    // a multi-line cell stays on one line. The result is then cut to length characters plus an
    // ellipsis; e.g. length 20 and a 25-character cell give its first 20 characters followed by
    // "…".
    QString flat = text.simplified();
    return flat.size() > length ? flat.left(length) + QStringLiteral("…") : flat;
}

} // namespace

ListColumnDialog::ListColumnDialog(const Table& table, const QString& fileName, QWidget* parent)
    : QDialog(parent), m_table(table) {
    setObjectName(QStringLiteral("frmListColumn"));
    setWindowTitle(QStringLiteral("选择名单列"));
    setModal(true);
    resize(640, 480);

    const int columns = ListFileReader::columnCount(table);
    // The preview shows at most kPreviewRows rows, while the info text and the counts cover the
    // whole table.
    const int shownRows = int(qMin<qsizetype>(table.size(), kPreviewRows));

    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("lblInfo"));
    m_infoLabel->setWordWrap(true);
    QString info = QStringLiteral("文件“%1”共 %2 行、%3 列，请选择参选人名单所在的列。")
                       .arg(QFileInfo(fileName).fileName())
                       .arg(table.size())
                       .arg(columns);
    if (table.size() > shownRows)
        info += QStringLiteral("下表显示前 %1 行。").arg(shownRows);
    m_infoLabel->setText(info);

    // Rows shorter than the widest row leave cells without an item, so code that reads the preview
    // must check for null items, as showChoice does.
    m_tblPreview = new QTableWidget(shownRows, columns, this);
    m_tblPreview->setObjectName(QStringLiteral("tblPreview"));
    m_tblPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblPreview->setSelectionBehavior(QAbstractItemView::SelectColumns);
    m_tblPreview->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList letters;
    for (int c = 0; c < columns; ++c)
        letters << ListFileReader::columnLetters(c);
    m_tblPreview->setHorizontalHeaderLabels(letters);
    for (int r = 0; r < shownRows; ++r) {
        const QStringList& row = table.at(r);
        for (int c = 0; c < row.size(); ++c)
            m_tblPreview->setItem(r, c, new QTableWidgetItem(elided(row.at(c), 60)));
    }
    m_tblPreview->horizontalHeader()->setDefaultSectionSize(120);

    auto* lblColumn = new QLabel(QStringLiteral("名单所在列："), this);
    lblColumn->setObjectName(QStringLiteral("lblColumn"));
    m_columnCombo = new QComboBox(this);
    m_columnCombo->setObjectName(QStringLiteral("cbbColumn"));
    // Entry c of the combo is preview column c, so the combo index is the table column index. Each
    // entry is labelled by the column's letters and, when the first row has text there, that text
    // cut to 20 characters.
    for (int c = 0; c < columns; ++c) {
        QString item = QStringLiteral("%1 列").arg(letters.at(c));
        const QString first = table.isEmpty() || c >= table.first().size()
                                  ? QString()
                                  : elided(table.first().at(c), 20);
        if (!first.isEmpty())
            item += QStringLiteral("（%1）").arg(first);
        m_columnCombo->addItem(item);
    }
    m_headerCheck = new QCheckBox(QStringLiteral("第一行是标题"), this);
    m_headerCheck->setObjectName(QStringLiteral("chkHeader"));

    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("lblCount"));

    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QStringLiteral("btnOk"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("btnCancel"));

    auto* choice = new QHBoxLayout;
    choice->addWidget(lblColumn);
    choice->addWidget(m_columnCombo, 1);
    choice->addSpacing(16);
    choice->addWidget(m_headerCheck);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_countLabel, 1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_infoLabel);
    layout->addWidget(m_tblPreview, 1);
    layout->addLayout(choice);
    layout->addLayout(buttons);

    connect(m_columnCombo, &QComboBox::currentIndexChanged, this, [this] { showChoice(); });
    connect(m_headerCheck, &QCheckBox::toggled, this, [this] { showChoice(); });
    // Clicking into the preview picks that column.
    connect(m_tblPreview, &QTableWidget::currentCellChanged, this,
            [this](int, int c) { setColumn(c); });
    connect(m_tblPreview->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { setColumn(c); });
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The explicit showChoice is needed because setCurrentIndex emits nothing when the index is
    // already current, e.g. 0 on a combo whose first added item became current.
    m_columnCombo->setCurrentIndex(ListFileReader::firstNonEmptyColumn(table));
    showChoice();
}

int ListColumnDialog::column() const {
    // A current index of -1 (no item chosen) is reported as column 0.
    return qMax(m_columnCombo->currentIndex(), 0);
}

void ListColumnDialog::setColumn(int column) {
    // Out-of-range values are ignored, such as the -1 that currentCellChanged sends when the grid
    // loses its current cell.
    if (column >= 0 && column < m_columnCombo->count())
        m_columnCombo->setCurrentIndex(column);
}

bool ListColumnDialog::skipHeader() const {
    return m_headerCheck->isChecked();
}

void ListColumnDialog::setSkipHeader(bool skip) {
    m_headerCheck->setChecked(skip);
}

QStringList ListColumnDialog::lines() const {
    return ListFileReader::columnLines(m_table, column(), skipHeader());
}

void ListColumnDialog::showChoice() {
    const int c = column();
    if (m_tblPreview->columnCount() > 0) {
        // The preview's signals are blocked while the column is selected, so the selection does
        // not reach setColumn again through currentCellChanged.
        const QSignalBlocker blocker(m_tblPreview);
        m_tblPreview->selectColumn(c);
    }
    // The header row is shown greyed out when it will be left out.
    const QColor headerColour = skipHeader() ? QColor(Qt::gray) : palette().color(QPalette::Text);
    // Row 0 of the preview is the table's first row; cells without an item are skipped.
    for (int col = 0; col < m_tblPreview->columnCount(); ++col)
        if (QTableWidgetItem* item = m_tblPreview->item(0, col))
            item->setForeground(headerColour);
    const int count = lineCount(m_table, c, skipHeader());
    m_countLabel->setText(QStringLiteral("将读取 %1 行").arg(count));
    // OK stays disabled while the chosen column yields no lines.
    m_okButton->setEnabled(count > 0);
}

std::optional<QStringList> readListFromFile(QWidget* parent) {
    const QString path = Dialogs::askOpenFileName(
        QStringLiteral("从文件读取名单"),
        QStringLiteral("名单文件 (*.txt *.csv *.tsv *.xlsx);;所有文件 (*)"));
    if (path.isEmpty())
        return std::nullopt;

    // A large workbook takes a second or more: the progress window keeps the
    // screen painted and, being modal, keeps a second click from starting
    // another read.
    static bool reading = false;
    // A call that arrives through processEvents while a read is running returns nothing instead of
    // starting a second read.
    if (reading)
        return std::nullopt;
    reading = true;
    Table table;
    ListFileReader::ReadReport report;
    std::optional<QString> failure;
    {
        // The progress window lives in this block, so it is gone before any message below. It has
        // no cancel button, appears only after 300 ms, and its 0–100 range matches share × 100.
        QProgressDialog progress(QStringLiteral("正在读取名单文件…"), QString(), 0, 100, parent);
        progress.setObjectName(QStringLiteral("dlgReadProgress"));
        progress.setWindowTitle(QStringLiteral("从文件读取名单"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setCancelButton(nullptr);
        progress.setMinimumDuration(300);
        progress.setValue(0);
        QElapsedTimer sincePaint;
        sincePaint.start();
        // Paints at most once per 15 ms. A call made sooner after the last paint returns at once,
        // so a reader that reports often does not spend its time in processEvents. Example: share
        // 0.42 shows 42.
        const auto onProgress = [&](double share) {
            if (sincePaint.elapsed() < 15)
                return;
            progress.setValue(int(share * 100));
            QApplication::processEvents();
            sincePaint.restart();
        };
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A failure is kept as text and shown only after the progress window has closed and the
        // wait cursor is restored.
        try {
            table = ListFileReader::readTable(path, onProgress, &report);
        } catch (const AppError& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        QApplication::restoreOverrideCursor();
    }
    reading = false;
    if (failure) {
        showError(*failure);
        return std::nullopt;
    }
    if (!hasContent(table)) {
        showError(QStringLiteral("文件“%1”中没有名单内容。").arg(QFileInfo(path).fileName()));
        return std::nullopt;
    }
    // The read still succeeds. The note names the letters of the last kept column and how many
    // cells to its right were dropped.
    if (report.droppedCells > 0)
        showPlainMessage(QStringLiteral("文件“%1”中 %2 列右侧的 %3 个单元格未读取。")
                             .arg(QFileInfo(path).fileName(),
                                  ListFileReader::columnLetters(ListFileReader::kKeptColumns - 1))
                             .arg(report.droppedCells));
    // With at most one column, that column's cells go in as they are, the first row included.
    if (ListFileReader::columnCount(table) <= 1)
        return ListFileReader::columnLines(table, 0, false);
    // Several columns go to the text area as they are, a tab between two
    // cells; the import then asks which column holds what.
    return ListFileReader::rowLines(table);
}
