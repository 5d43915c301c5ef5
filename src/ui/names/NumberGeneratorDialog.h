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

    QGroupBox* m_paramsGroup = nullptr;
    QLineEdit* m_startNumEdit = nullptr;
    UpDown* m_startNumSpin = nullptr;
    QLineEdit* m_endNumEdit = nullptr;
    UpDown* m_endNumSpin = nullptr;
    QLineEdit* m_prefixEdit = nullptr;
    QLineEdit* m_suffixEdit = nullptr;
    QCheckBox* m_removeStrCheck = nullptr;
    QLineEdit* m_removeStrEdit = nullptr;
    QLineEdit* m_fixLongEdit = nullptr;
    UpDown* m_fixLongSpin = nullptr;
    QLabel* m_previewDataLabel = nullptr;
    QLabel* m_saveCountLabel = nullptr;
    QLabel* m_repeatCountLabel = nullptr;
    QLabel* m_removeCountLabel = nullptr;
    QLabel* m_msgLabel = nullptr;
    RunProgressBar* m_progressBar = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
