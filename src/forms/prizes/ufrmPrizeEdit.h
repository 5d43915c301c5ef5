#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// A spinner beside a number box: its arrows step the box's number by one
// within [min, max]. Numbers typed into the box are not bounded; a step from
// such a number lands inside the range again.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QLineEdit* associate, int min, int max, QWidget* parent = nullptr);

    void StepBy(int delta);
    int Min() const { return FMin; }
    int Max() const { return FMax; }

    QToolButton* btnUp = nullptr;
    QToolButton* btnDown = nullptr;

private:
    QLineEdit* FAssociate;
    int FMin;
    int FMax;
    int FPosition; // used when the box holds no number
};

// The editor of one prize, shown modally by the prize list. The caption of
// btnSave ("增加" or "修改") tells it whether to add a prize or change the one
// loaded with LoadPrizeRow.
class TfrmPrizeEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrizeEdit(QWidget* parent = nullptr);
    ~TfrmPrizeEdit() override;

    // Fills the fields from the nine cells of a prize grid row.
    void LoadPrizeRow(const QStringList& prizeRow);
    void ResetPrizeFields();
    void RefreshPictureList();
    // Explains how the prize splits into draw rounds, or shows what is wrong
    // with the two numbers. Returns true (and the numbers) when they are usable.
    bool UpdateRoundExplanation(int* allNum = nullptr, int* perNum = nullptr);
    bool SavePrize();
    // The prize picture folder (with a trailing separator).
    QString PictureFolder() const;

    // Called after a prize was stored, with a short message for the user; the
    // prize list sets it when it opens the editor (it reloads its grid).
    std::function<void(const QString& message)> OnPrizeSaved;

    // Handlers.
    void btnSaveClick();
    void btnCancelClick();
    void btnOpenPicFolderClick();
    void btnRefreshPicListClick();
    void cbbPicNameChange();
    void edtAllNumChange();

    // Controls.
    QLabel* imgPrize = nullptr;
    QLineEdit* edtTitle = nullptr;
    QLineEdit* edtAllNum = nullptr;
    TUpDown* ud1 = nullptr;
    QLineEdit* edtPerNum = nullptr;
    TUpDown* ud2 = nullptr;
    QLineEdit* edtPrizeTitle = nullptr;
    QComboBox* cbbPicName = nullptr;
    QPushButton* btnOpenPicFolder = nullptr;
    QPushButton* btnRefreshPicList = nullptr;
    QLabel* lblPrizeTimes = nullptr;
    QLabel* lblMsg = nullptr;
    QLabel* lblID = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

public Q_SLOTS:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    bool FormKeyDown(int key);
    bool edtAllNumKeyPress(const QString& typed);
    void BuildControls();
    void ShowPicture(const QString& picName);
    QString ChosenPicName() const;
    // Reads the whole number of a box; on failure puts the reason into `error`.
    static bool ReadNumber(const QLineEdit* edit, const QString& emptyText,
                           const QString& invalidText, int* value, QString* error);
};
