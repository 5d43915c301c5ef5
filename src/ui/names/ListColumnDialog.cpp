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
    for (int r = int(table.size()) - 1; r >= first; --r) {
        const QStringList& row = table.at(r);
        if (column < row.size() && !row.at(column).trimmed().isEmpty())
            return r - first + 1;
    }
    return 0;
}

bool hasContent(const Table& table) {
    for (const QStringList& row : table)
        for (const QString& cell : row)
            if (!cell.trimmed().isEmpty())
                return true;
    return false;
}

QString elided(const QString& text, int length) {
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
    const int shownRows = int(qMin<qsizetype>(table.size(), kPreviewRows));

    m_lblInfo = new QLabel(this);
    m_lblInfo->setObjectName(QStringLiteral("lblInfo"));
    m_lblInfo->setWordWrap(true);
    QString info = QStringLiteral("文件“%1”共 %2 行、%3 列，请选择参选人名单所在的列。")
                       .arg(QFileInfo(fileName).fileName())
                       .arg(table.size())
                       .arg(columns);
    if (table.size() > shownRows)
        info += QStringLiteral("下表显示前 %1 行。").arg(shownRows);
    m_lblInfo->setText(info);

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
    m_cbbColumn = new QComboBox(this);
    m_cbbColumn->setObjectName(QStringLiteral("cbbColumn"));
    for (int c = 0; c < columns; ++c) {
        QString item = QStringLiteral("%1 列").arg(letters.at(c));
        const QString first = table.isEmpty() || c >= table.first().size()
                                  ? QString()
                                  : elided(table.first().at(c), 20);
        if (!first.isEmpty())
            item += QStringLiteral("（%1）").arg(first);
        m_cbbColumn->addItem(item);
    }
    m_chkHeader = new QCheckBox(QStringLiteral("第一行是标题"), this);
    m_chkHeader->setObjectName(QStringLiteral("chkHeader"));

    m_lblCount = new QLabel(this);
    m_lblCount->setObjectName(QStringLiteral("lblCount"));

    m_btnOk = new QPushButton(QStringLiteral("确定"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* choice = new QHBoxLayout;
    choice->addWidget(lblColumn);
    choice->addWidget(m_cbbColumn, 1);
    choice->addSpacing(16);
    choice->addWidget(m_chkHeader);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_lblCount, 1);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblInfo);
    layout->addWidget(m_tblPreview, 1);
    layout->addLayout(choice);
    layout->addLayout(buttons);

    connect(m_cbbColumn, &QComboBox::currentIndexChanged, this, [this] { showChoice(); });
    connect(m_chkHeader, &QCheckBox::toggled, this, [this] { showChoice(); });
    // Clicking into the preview picks that column.
    connect(m_tblPreview, &QTableWidget::currentCellChanged, this,
            [this](int, int c) { setColumn(c); });
    connect(m_tblPreview->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { setColumn(c); });
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_cbbColumn->setCurrentIndex(ListFileReader::firstNonEmptyColumn(table));
    showChoice();
}

int ListColumnDialog::column() const {
    return qMax(m_cbbColumn->currentIndex(), 0);
}

void ListColumnDialog::setColumn(int column) {
    if (column >= 0 && column < m_cbbColumn->count())
        m_cbbColumn->setCurrentIndex(column);
}

bool ListColumnDialog::skipHeader() const {
    return m_chkHeader->isChecked();
}

void ListColumnDialog::setSkipHeader(bool skip) {
    m_chkHeader->setChecked(skip);
}

QStringList ListColumnDialog::lines() const {
    return ListFileReader::columnLines(m_table, column(), skipHeader());
}

void ListColumnDialog::showChoice() {
    const int c = column();
    if (m_tblPreview->columnCount() > 0) {
        const QSignalBlocker blocker(m_tblPreview);
        m_tblPreview->selectColumn(c);
    }
    // The header row is shown greyed out when it will be left out.
    const QColor headerColour = skipHeader() ? QColor(Qt::gray) : palette().color(QPalette::Text);
    for (int col = 0; col < m_tblPreview->columnCount(); ++col)
        if (QTableWidgetItem* item = m_tblPreview->item(0, col))
            item->setForeground(headerColour);
    const int count = lineCount(m_table, c, skipHeader());
    m_lblCount->setText(QStringLiteral("将读取 %1 行").arg(count));
    m_btnOk->setEnabled(count > 0);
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
    if (reading)
        return std::nullopt;
    reading = true;
    Table table;
    ListFileReader::ReadReport report;
    std::optional<QString> failure;
    {
        QProgressDialog progress(QStringLiteral("正在读取名单文件…"), QString(), 0, 100, parent);
        progress.setObjectName(QStringLiteral("dlgReadProgress"));
        progress.setWindowTitle(QStringLiteral("从文件读取名单"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setCancelButton(nullptr);
        progress.setMinimumDuration(300);
        progress.setValue(0);
        QElapsedTimer sincePaint;
        sincePaint.start();
        const auto onProgress = [&](double share) {
            if (sincePaint.elapsed() < 15)
                return;
            progress.setValue(int(share * 100));
            QApplication::processEvents();
            sincePaint.restart();
        };
        QApplication::setOverrideCursor(Qt::WaitCursor);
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
    if (report.droppedCells > 0)
        showPlainMessage(QStringLiteral("文件“%1”中 %2 列右侧的 %3 个单元格未读取。")
                             .arg(QFileInfo(path).fileName(),
                                  ListFileReader::columnLetters(ListFileReader::kKeptColumns - 1))
                             .arg(report.droppedCells));
    if (ListFileReader::columnCount(table) <= 1)
        return ListFileReader::columnLines(table, 0, false);
    // Several columns go to the text area as they are, a tab between two
    // cells; the import then asks which column holds what.
    return ListFileReader::rowLines(table);
}
