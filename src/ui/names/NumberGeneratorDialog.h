#pragma once

#include "core/names/NumberGenerator.h"

#include <QDialog>

class Store;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class RunProgressBar;
class QPushButton;
class UpDown;
struct NameCounts;

// The number generator: stores a run of numbered participant entries
// (prefix, zero-padded number, suffix), leaving out the numbers that hold
// given digits. Created once at start and opened modally; closing hides it,
// and fields and counters keep their values. The dialog stays open after a
// run; closing it during a run takes effect when the run has ended.
class NumberGeneratorDialog : public QDialog {
    Q_OBJECT
public:
    explicit NumberGeneratorDialog(Store& store, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }

    // Shows the first and last text the fields give, raising the width to the
    // length of the end number; a field that is no whole number leaves the
    // preview as it was and says so in the message line.
    void updatePreview();
    // Generates and stores the entries (the "保存" button).
    void generate();
    // "取消": during a run it ends the run after the number it is at (what
    // is stored stays, the dialog stays open); otherwise it closes the dialog.
    void cancel();

Q_SIGNALS:
    // A run ended (also when it stored nothing): the participant list reloads.
    void storingFinished();
    // True while a run goes; nothing else may start a draw meanwhile.
    void busyChanged(bool busy);
    // A run began / ended (also by an error or 取消): the draw waits meanwhile.
    void bulkWorkStarted();
    void bulkWorkEnded();

public Q_SLOTS:
    void reject() override;
    // Told by the draw: while a round rolls no run may begin.
    void setRoundRunning(bool running);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Store& m_store;
    void buildControls();
    // The texts of the fields, as the rules read them.
    NumberGenerator::Fields fields() const;
    void setBusy(bool busy);
    void showCounts(const NameCounts& counts, bool final);
    // True (and the user told why) when the run must not begin: a round
    // rolls, the run is too long, or the user declined a long one.
    bool refuseRun(qint64 size);
    void tellStopped(const RunResult& result);

    bool m_busy = false;
    bool m_roundRunning = false;
    bool m_stopRequested = false;
    bool m_closeAfterRun = false;

    QGroupBox* m_grpParams = nullptr;
    QLineEdit* m_edtStartNum = nullptr;
    UpDown* m_udStartNum = nullptr;
    QLineEdit* m_edtEndNum = nullptr;
    UpDown* m_udEndNum = nullptr;
    QLineEdit* m_edtPrefix = nullptr;
    QLineEdit* m_edtSuffix = nullptr;
    QCheckBox* m_chkRemoveStr = nullptr;
    QLineEdit* m_edtRemoveStr = nullptr;
    QLineEdit* m_edtFixLong = nullptr;
    UpDown* m_udFixLong = nullptr;
    QLabel* m_lblPreviewData = nullptr;
    QLabel* m_lblSaveCount = nullptr;
    QLabel* m_lblRepeatCount = nullptr;
    QLabel* m_lblRemoveCount = nullptr;
    QLabel* m_lblMsg = nullptr;
    RunProgressBar* m_prgProgress = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
