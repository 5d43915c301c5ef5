/*
 * Provides a modal dialog where the user assigns the columns of rows read from a list file to
 * name, department, ticket count, photo and a display addition, with a preview of what will be
 * saved. The constructor builds one combo box per role, listing each column with a sample from the
 * first row, and wires every control to refresh. It then applies ColumnImport::guessMapping.
 * refresh reruns ColumnImport::prepare on the current mapping, shows up to kPreviewRows entries,
 * counts the rows left out per reason and lists up to kListedRows of them. The import button is
 * enabled only when some entry results, and m_prepared keeps the latest result.
 */
#include "ui/names/ColumnImportDialog.h"

#include "core/support/ListFileReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using ColumnImport::Mapping;

namespace {

// simplified() folds line breaks and runs of spaces into single spaces before cutting; "a  b\ncd"
// with length 3 gives "a b…".
QString elided(const QString& text, int length) {
    const QString flat = text.simplified();
    return flat.size() > length ? flat.left(length) + QStringLiteral("…") : flat;
}

// Rows can be ragged, so the widest row sets the column count.
int columnCount(const ColumnImport::Rows& rows) {
    qsizetype count = 0;
    for (const QStringList& row : rows)
        count = qMax(count, row.size());
    return int(count);
}

// A combo box item's column: the item's index less the leading "none" item.
int columnOf(const QComboBox* box, bool hasNone) {
    // With a leading none item, index 0 maps to −1, meaning no column.
    return box->currentIndex() - (hasNone ? 1 : 0);
}

void setColumnOf(QComboBox* box, int column, bool hasNone) {
    // −1 with a none item selects index 0; without one, negative columns are clamped to the first
    // column.
    box->setCurrentIndex(qMax(column + (hasNone ? 1 : 0), 0));
}

} // namespace

ColumnImportDialog::ColumnImportDialog(const ColumnImport::Rows& rows, QWidget* parent)
    : QDialog(parent), m_rows(rows), m_columns(qMax(columnCount(rows), 1)) {
    setObjectName(QStringLiteral("frmColumnImport"));
    setWindowTitle(QStringLiteral("按列导入名单"));
    setModal(true);
    resize(760, 620);

    // The row count includes a header row when there is one.
    m_infoLabel = new QLabel(QStringLiteral("名单共 %1 行、%2 列。请指定各列的内容，"
                                            "下表是将要保存的前 %3 人。")
                                 .arg(rows.size())
                                 .arg(m_columns)
                                 .arg(kPreviewRows),
                             this);
    m_infoLabel->setObjectName(QStringLiteral("lblInfo"));
    m_infoLabel->setWordWrap(true);

    // The name box has no none item, since a name column is required.
    m_nameColumnCombo = columnBox("cbbNameColumn", QString());
    m_groupColumnCombo = columnBox("cbbGroupColumn", QStringLiteral("（无）"));
    m_ticketsColumnCombo = columnBox("cbbTicketsColumn", QStringLiteral("（无，每人 1 张）"));
    m_photoColumnCombo = columnBox("cbbPhotoColumn", QStringLiteral("（无）"));
    m_composeColumnCombo = columnBox("cbbComposeColumn", QStringLiteral("（只用名字）"));
    m_headerCheck = new QCheckBox(QStringLiteral("第一行是标题"), this);
    m_headerCheck->setObjectName(QStringLiteral("chkHeader"));

    auto* form = new QFormLayout;
    auto row = [&](const char* name, const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(name));
        form->addRow(label, field);
    };
    row("lblNameColumn", QStringLiteral("名字（必选）："), m_nameColumnCombo);
    row("lblGroupColumn", QStringLiteral("部门："), m_groupColumnCombo);
    row("lblTicketsColumn", QStringLiteral("抽奖券数："), m_ticketsColumnCombo);
    row("lblPhotoColumn", QStringLiteral("照片："), m_photoColumnCombo);
    row("lblComposeColumn", QStringLiteral("显示为名字（…）："), m_composeColumnCombo);
    form->addRow(QString(), m_headerCheck);

    m_tblPreview = new QTableWidget(0, 5, this);
    m_tblPreview->setObjectName(QStringLiteral("tblPreview"));
    m_tblPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblPreview->setHorizontalHeaderLabels({QStringLiteral("行"), QStringLiteral("名字"),
                                             QStringLiteral("部门"), QStringLiteral("抽奖券数"),
                                             QStringLiteral("照片")});
    m_tblPreview->verticalHeader()->hide();
    m_tblPreview->horizontalHeader()->setStretchLastSection(true);
    m_tblPreview->setColumnWidth(0, 60);
    m_tblPreview->setColumnWidth(1, 260);
    m_tblPreview->setColumnWidth(2, 180);
    m_tblPreview->setColumnWidth(3, 80);

    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setObjectName(QStringLiteral("lblSummary"));
    m_summaryLabel->setWordWrap(true);
    m_skippedText = new QPlainTextEdit(this);
    m_skippedText->setObjectName(QStringLiteral("mmSkipped"));
    m_skippedText->setReadOnly(true);
    m_skippedText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_skippedText->setMaximumHeight(120);

    m_okButton = new QPushButton(QStringLiteral("导入"), this);
    m_okButton->setObjectName(QStringLiteral("btnOk"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_infoLabel);
    layout->addLayout(form);
    layout->addWidget(m_tblPreview, 1);
    layout->addWidget(m_summaryLabel);
    layout->addWidget(m_skippedText);
    layout->addLayout(buttons);

    for (QComboBox* box : {m_nameColumnCombo, m_groupColumnCombo, m_ticketsColumnCombo,
                           m_photoColumnCombo, m_composeColumnCombo})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_headerCheck, &QCheckBox::toggled, this, [this] { refresh(); });
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last, once all widgets exist and the signals are connected, so the preview is filled at
    // the start.
    setMapping(ColumnImport::guessMapping(rows));
}

QComboBox* ColumnImportDialog::columnBox(const char* name, const QString& noneText) {
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    if (!noneText.isEmpty())
        box->addItem(noneText);
    // The samples come from the first row, which may be a header row.
    const QStringList first = m_rows.isEmpty() ? QStringList() : m_rows.first();
    for (int c = 0; c < m_columns; ++c) {
        QString item = QStringLiteral("%1 列").arg(ListFileReader::columnLetters(c));
        const QString sample = c < first.size() ? elided(first.at(c), 20) : QString();
        if (!sample.isEmpty())
            item += QStringLiteral("（%1）").arg(sample);
        box->addItem(item);
    }
    return box;
}

Mapping ColumnImportDialog::mapping() const {
    Mapping m;
    // The name column is never below 0, even if the box has no selection.
    m.name = qMax(columnOf(m_nameColumnCombo, false), 0);
    m.group = columnOf(m_groupColumnCombo, true);
    m.tickets = columnOf(m_ticketsColumnCombo, true);
    m.photo = columnOf(m_photoColumnCombo, true);
    m.composeWith = columnOf(m_composeColumnCombo, true);
    m.header = m_headerCheck->isChecked();
    return m;
}

void ColumnImportDialog::setMapping(const Mapping& m) {
    // m_updating silences the refresh that each change below would trigger; one refresh runs at
    // the end with the whole mapping applied.
    m_updating = true;
    setColumnOf(m_nameColumnCombo, m.name, false);
    setColumnOf(m_groupColumnCombo, m.group, true);
    setColumnOf(m_ticketsColumnCombo, m.tickets, true);
    setColumnOf(m_photoColumnCombo, m.photo, true);
    setColumnOf(m_composeColumnCombo, m.composeWith, true);
    m_headerCheck->setChecked(m.header);
    m_updating = false;
    refresh();
}

void ColumnImportDialog::refresh() {
    if (m_updating)
        return;
    m_prepared = ColumnImport::prepare(m_rows, mapping());
    const QList<ColumnImport::Entry>& entries = m_prepared.entries;
    const int shown = int(qMin<qsizetype>(entries.size(), kPreviewRows));
    m_tblPreview->setRowCount(shown);
    for (int r = 0; r < shown; ++r) {
        const ColumnImport::Entry& e = entries.at(r);
        // An entry without a ticket count is shown with 1.
        const QStringList cells = {QString::number(e.row), e.title, e.group,
                                   QString::number(e.tickets.value_or(1)), e.photo};
        for (int c = 0; c < cells.size(); ++c)
            m_tblPreview->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }

    const ColumnImport::Prepared& p = m_prepared;
    m_summaryLabel->setText(QStringLiteral("将导入 %1 人。不导入：重复 %2 行，没有名字 %3 行，"
                                           "抽奖券数无效 %4 行，含有控制字符 %5 行。")
                                .arg(entries.size())
                                .arg(p.duplicates.size())
                                .arg(p.blanks.size())
                                .arg(p.badTickets.size())
                                .arg(p.controls.size()));
    // Pairs each list of left-out rows with its message template.
    struct Reason {
        const QList<ColumnImport::Listed>* rows;
        QString text; // %1: the row, %2: its text
    };
    const Reason reasons[] = {
        {&p.duplicates, QStringLiteral("第 %1 行：“%2”重复")},
        {&p.blanks, QStringLiteral("第 %1 行：没有名字")},
        {&p.badTickets, QStringLiteral("第 %1 行：抽奖券数“%2”无效（应为 1 到 1000 的整数）")},
        {&p.controls, QStringLiteral("第 %1 行：含有控制字符“%2”，可能是粘贴进来的乱码")},
    };
    QStringList lines;
    qsizetype total = 0;
    for (const Reason& reason : reasons) {
        total += reason.rows->size();
        for (const ColumnImport::Listed& l : *reason.rows) {
            // The break leaves only the inner loop, so later reasons still add to `total` after
            // the list is full.
            if (lines.size() >= kListedRows)
                break;
            const QString line = reason.text.arg(l.row);
            // The "no name" template has no %2, so only its row is filled in; the others also get
            // the row text, cut to 40 characters.
            lines << (reason.rows == &p.blanks ? line : line.arg(elided(l.text, 40)));
        }
    }
    // Rows counted but not listed are summed into one closing line.
    if (total > lines.size())
        lines << QStringLiteral("……另有 %1 行未列出").arg(total - lines.size());
    m_skippedText->setPlainText(lines.join(u'\n'));
    // Importing needs at least one entry.
    m_okButton->setEnabled(!entries.isEmpty());
}
