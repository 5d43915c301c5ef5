#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>

class VerifiableSession;
class QLabel;
class QLineEdit;
class QPushButton;

// The window "抽奖承诺": the commitment of a verifiable draw shown to the
// audience (short code, full card, QR code, what it covers) and the field in
// which the audience's number is entered and locked in.
class CommitmentDialog : public QDialog {
    Q_OBJECT
public:
    explicit CommitmentDialog(VerifiableSession& session, QWidget* parent = nullptr);
    ~CommitmentDialog() override;

    // Fills the window from the session's open commitment.
    void showCommitment();
    // "确认并锁定": keeps the audience's number and closes the window; a
    // refusal is told and the window stays.
    bool confirmEntropy();

    // The QR code of `text`, one pixel per module with a quiet zone of four.
    static QImage qrCode(const QByteArray& text);

private:
    VerifiableSession& m_session;
    QLabel* m_shortCodeLabel = nullptr;
    QLabel* m_cardLabel = nullptr;
    QLabel* m_qrCodeImage = nullptr;
    QLabel* m_countsLabel = nullptr;
    QLineEdit* m_entropyEdit = nullptr;
    QPushButton* m_confirmButton = nullptr;
};
