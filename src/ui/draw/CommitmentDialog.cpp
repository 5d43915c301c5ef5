/*
 * Shows the open commitment of a verifiable draw and takes the audience's number. showCommitment
 * fills the labels from the session's proof, together with a QR image that qrCode builds from the
 * card, the hashes of the roster and prizes, and the commit. confirmEntropy hands the typed number
 * to the session; on success it refreshes the window and accepts it. Once the session reports
 * itself confirmed, the field shows the kept number read-only and the button is disabled.
 */
#include "ui/draw/CommitmentDialog.h"

#include "core/verify/VerifiableSession.h"
#include "core/verify/VerifyScheme.h"
#include "ui/common/MessageBoxes.h"

#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <qrencode.h>

namespace {

// Blank modules on each side of the code, counted before scaling.
constexpr int kQuietZone = 4;
// Side of the QR label in pixels; the code is enlarged by a whole factor to fit inside it.
constexpr int kQrPixels = 260;

} // namespace

CommitmentDialog::CommitmentDialog(VerifiableSession& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("frmCommitment"));
    setWindowTitle(QStringLiteral("抽奖承诺"));
    // Only a title and a close button: the window has no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    m_shortCodeLabel = new QLabel(this);
    m_shortCodeLabel->setObjectName(QStringLiteral("lblShortCode"));
    QFont big = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    big.setPointSize(36);
    big.setBold(true);
    m_shortCodeLabel->setFont(big);
    m_shortCodeLabel->setAlignment(Qt::AlignCenter);
    m_shortCodeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_cardLabel = new QLabel(this);
    m_cardLabel->setObjectName(QStringLiteral("lblCard"));
    m_cardLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_cardLabel->setAlignment(Qt::AlignCenter);
    m_cardLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_qrCodeImage = new QLabel(this);
    m_qrCodeImage->setObjectName(QStringLiteral("imgQrCode"));
    m_qrCodeImage->setFixedSize(kQrPixels, kQrPixels);
    m_qrCodeImage->setAlignment(Qt::AlignCenter);

    m_countsLabel = new QLabel(this);
    m_countsLabel->setObjectName(QStringLiteral("lblCounts"));
    m_countsLabel->setAlignment(Qt::AlignCenter);

    auto* lblEntropy = new QLabel(QStringLiteral("现场随机数"), this);
    lblEntropy->setObjectName(QStringLiteral("lblEntropy"));
    m_entropyEdit = new QLineEdit(this);
    m_entropyEdit->setObjectName(QStringLiteral("edtEntropy"));
    lblEntropy->setBuddy(m_entropyEdit);
    m_confirmButton = new QPushButton(QStringLiteral("确认并锁定"), this);
    m_confirmButton->setObjectName(QStringLiteral("btnConfirm"));
    // The button is not auto-default, so Enter in the dialog does not trigger it.
    m_confirmButton->setAutoDefault(false);
    connect(m_confirmButton, &QPushButton::clicked, this, [this] { confirmEntropy(); });

    auto* entry = new QHBoxLayout;
    entry->addWidget(lblEntropy);
    entry->addWidget(m_entropyEdit, 1);
    entry->addWidget(m_confirmButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_shortCodeLabel);
    layout->addWidget(m_cardLabel);
    layout->addWidget(m_qrCodeImage, 0, Qt::AlignHCenter);
    layout->addWidget(m_countsLabel);
    layout->addLayout(entry);
}

CommitmentDialog::~CommitmentDialog() = default;

void CommitmentDialog::showCommitment() {
    // Without an open commitment, the window keeps whatever it showed before.
    if (!m_session.open())
        return;
    const Proof& p = m_session.proof();
    m_shortCodeLabel->setText(m_session.shortCode());
    // The card in two lines of 32 digits, so the window stays narrow.
    m_cardLabel->setText(QString::fromLatin1(p.card.left(32)) + QLatin1Char('\n') +
                       QString::fromLatin1(p.card.mid(32)));
    // The code carries the SHA-256 hex of the roster and of the prizes, not the lists themselves.
    const QImage code = qrCode(VerifyScheme::cardCodeText(
        p.card, VerifyScheme::sha256Hex(p.roster), VerifyScheme::sha256Hex(p.prizes), p.commit));
    // Every module the same whole number of pixels, so it scans cleanly.
    const int scale = code.isNull() ? 1 : std::max(1, kQrPixels / code.width());
    // Example: a 33-module code plus 8 quiet-zone modules is 41 pixels wide, and 260 / 41 = 6, so
    // the pixmap is 246 pixels square. A null image keeps a scale of 1 and gives an empty pixmap.
    m_qrCodeImage->setPixmap(QPixmap::fromImage(code.scaled(
        code.width() * scale, code.height() * scale, Qt::KeepAspectRatio, Qt::FastTransformation)));
    m_countsLabel->setText(QStringLiteral("参与者 %1 人，奖项 %2 个")
                             .arg(m_session.state().participantCount())
                             .arg(m_session.state().prizeCount()));
    const bool confirmed = m_session.confirmed();
    // A confirmed session shows its kept number and refuses edits; an unconfirmed one starts with
    // an empty field.
    m_entropyEdit->setText(confirmed ? p.entropy : QString());
    m_entropyEdit->setReadOnly(confirmed);
    m_confirmButton->setEnabled(!confirmed);
}

bool CommitmentDialog::confirmEntropy() {
    // An empty refusal means the session took the number.
    const QString refusal = m_session.confirm(m_entropyEdit->text());
    if (!refusal.isEmpty()) {
        showError(refusal);
        return false;
    }
    // The window is refreshed before it closes, so the field becomes read-only and holds the kept
    // number.
    showCommitment();
    accept();
    return true;
}

QImage CommitmentDialog::qrCode(const QByteArray& text) {
    // Version 0 lets the library choose the smallest version that holds the bytes at medium error
    // correction. When encoding fails, for example because the text is too long, a null image is
    // returned.
    QRcode* code = QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return QImage();
    const int side = code->width + 2 * kQuietZone;
    QImage image(side, side, QImage::Format_Mono);
    image.fill(0); // colour 0 is white in the table below
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // Only the lowest bit of each module byte marks a dark module; the library's other bits are
    // ignored.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                image.setPixel(x + kQuietZone, y + kQuietZone, 1);
    // The library's code is freed once it has been copied, so the returned image holds no library
    // memory.
    QRcode_free(code);
    return image;
}
