#pragma once

#include "core/names/ColumnImport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// Lets the operator say which column of a list holds the name, the group, the
// ticket count and the photo, whether the first row is a header and whether
// the display text adds a second column ("张伟（市场部）"). The first entries
// are shown as they will be stored, and every row left out is listed with
// its reason. The rows must outlive the dialog.
class ColumnImportDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewRows = 20;
    // Rows left out are listed up to this many; the counts cover all.
    static constexpr int kListedRows = 500;

    explicit ColumnImportDialog(const ColumnImport::Rows& rows, QWidget* parent = nullptr);

    ColumnImport::Mapping mapping() const;
    void setMapping(const ColumnImport::Mapping& mapping);
    // The rows sorted under the current mapping.
    const ColumnImport::Prepared& prepared() const { return m_prepared; }

private:
    void refresh();
    QComboBox* columnBox(const char* name, const QString& noneText);

    const ColumnImport::Rows& m_rows;
    int m_columns = 0;
    ColumnImport::Prepared m_prepared;
    bool m_updating = false;

    QLabel* m_infoLabel = nullptr;
    QComboBox* m_nameColumnCombo = nullptr;
    QComboBox* m_groupColumnCombo = nullptr;
    QComboBox* m_ticketsColumnCombo = nullptr;
    QComboBox* m_photoColumnCombo = nullptr;
    QComboBox* m_composeColumnCombo = nullptr;
    QCheckBox* m_headerCheck = nullptr;
    QTableWidget* m_tblPreview = nullptr;
    QLabel* m_summaryLabel = nullptr;
    QPlainTextEdit* m_skippedText = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
