#pragma once

#include "core/support/ListFileReader.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// Lets the operator pick which column of a table read from a file holds the
// participants, and whether its first row is a header, with the first rows in
// view. The table must outlive the dialog.
class ListColumnDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewRows = 20;

    ListColumnDialog(const ListFileReader::Table& table, const QString& fileName,
                     QWidget* parent = nullptr);

    int column() const;
    void setColumn(int column);
    bool skipHeader() const;
    void setSkipHeader(bool skip);
    // The chosen column as lines for the import text area.
    QStringList lines() const;

private:
    void showChoice();

    const ListFileReader::Table& m_table;
    QLabel* m_infoLabel;
    QTableWidget* m_tblPreview;
    QComboBox* m_columnCombo;
    QCheckBox* m_headerCheck;
    QLabel* m_countLabel;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
};

// Asks for a list file and reads it. Returns the lines for the import text
// area (one column: its cells; several: every row with its cells joined by
// tabs, for the import's column chooser), or nothing when the operator
// cancels or the file cannot be read (the reason is shown in the error box).
std::optional<QStringList> readListFromFile(QWidget* parent);
