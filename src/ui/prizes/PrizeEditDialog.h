#pragma once

#include "ui/common/UpDown.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class Store;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The editor of one prize, shown modally by the prize list: either a new
// prize (startAdding) or a stored one (startEditing).
class PrizeEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrizeEditDialog(Store& store, QWidget* parent = nullptr);
    ~PrizeEditDialog() override;

    // Prepares the editor for a new prize (the save button reads "增加").
    void startAdding();
    // Fills the fields from the nine cells of a prize grid row, to change that
    // prize (the save button reads "修改").
    void startEditing(const QStringList& prizeRow);
    // The prize being changed; none while adding.
    std::optional<qint64> editedId() const { return m_editedId; }

    void resetPrizeFields();
    void refreshPictureList();
    // Explains how the prize splits into draw rounds, or shows what is wrong
    // with the two numbers. Returns true (and the numbers) when they are usable.
    bool updateRoundExplanation(int* allNum = nullptr, int* perNum = nullptr);
    bool savePrize();
    // The prize picture folder (with a trailing separator).
    QString pictureFolder() const;

Q_SIGNALS:
    // A prize was stored; `message` is the short outcome for the user.
    void prizeSaved(const QString& message);

public Q_SLOTS:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Store& m_store;
    void buildControls();
    void save();
    void openPictureFolder();
    void showChosenPicture();
    bool closeOnEscape(int key);
    void showPicture(const QString& picName);
    QString chosenPicName() const;
    // Lists the groups present (and those of `allowed` and `excluded` that
    // nobody belongs to any more), ticking the given ones.
    void fillGroupLists(const QStringList& allowed, const QStringList& excluded);
    static QStringList checkedGroups(const QListWidget* list);
    // Reads the whole number of a box; on failure puts the reason into `error`.
    static bool readNumber(const QLineEdit* edit, const QString& emptyText,
                           const QString& invalidText, int* value, QString* error);

    std::optional<qint64> m_editedId;
    QLabel* m_prizeImage = nullptr;
    QLineEdit* m_titleEdit = nullptr;
    QLineEdit* m_allNumEdit = nullptr;
    UpDown* m_ud1 = nullptr;
    QLineEdit* m_perNumEdit = nullptr;
    UpDown* m_ud2 = nullptr;
    QLineEdit* m_prizeTitleEdit = nullptr;
    QComboBox* m_picNameCombo = nullptr;
    QListWidget* m_groupsList = nullptr;
    QListWidget* m_excludeGroupsList = nullptr;
    QLabel* m_prizeTimesLabel = nullptr;
    QLabel* m_msgLabel = nullptr;
    QPushButton* m_saveButton = nullptr;
};
