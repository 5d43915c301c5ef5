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

constexpr int kQuietZone = 4;
constexpr int kQrPixels = 260;

} // namespace

CommitmentDialog::CommitmentDialog(VerifiableSession& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("frmCommitment"));
    setWindowTitle(QStringLiteral("抽奖承诺"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    m_lblShortCode = new QLabel(this);
    m_lblShortCode->setObjectName(QStringLiteral("lblShortCode"));
    QFont big = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    big.setPointSize(36);
    big.setBold(true);
    m_lblShortCode->setFont(big);
    m_lblShortCode->setAlignment(Qt::AlignCenter);
    m_lblShortCode->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_lblCard = new QLabel(this);
    m_lblCard->setObjectName(QStringLiteral("lblCard"));
    m_lblCard->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_lblCard->setAlignment(Qt::AlignCenter);
    m_lblCard->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_imgQrCode = new QLabel(this);
    m_imgQrCode->setObjectName(QStringLiteral("imgQrCode"));
    m_imgQrCode->setFixedSize(kQrPixels, kQrPixels);
    m_imgQrCode->setAlignment(Qt::AlignCenter);

    m_lblCounts = new QLabel(this);
    m_lblCounts->setObjectName(QStringLiteral("lblCounts"));
    m_lblCounts->setAlignment(Qt::AlignCenter);

    auto* lblEntropy = new QLabel(QStringLiteral("现场随机数"), this);
    lblEntropy->setObjectName(QStringLiteral("lblEntropy"));
    m_edtEntropy = new QLineEdit(this);
    m_edtEntropy->setObjectName(QStringLiteral("edtEntropy"));
    lblEntropy->setBuddy(m_edtEntropy);
    m_btnConfirm = new QPushButton(QStringLiteral("确认并锁定"), this);
    m_btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    m_btnConfirm->setAutoDefault(false);
    connect(m_btnConfirm, &QPushButton::clicked, this, [this] { confirmEntropy(); });

    auto* entry = new QHBoxLayout;
    entry->addWidget(lblEntropy);
    entry->addWidget(m_edtEntropy, 1);
    entry->addWidget(m_btnConfirm);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblShortCode);
    layout->addWidget(m_lblCard);
    layout->addWidget(m_imgQrCode, 0, Qt::AlignHCenter);
    layout->addWidget(m_lblCounts);
    layout->addLayout(entry);
}

CommitmentDialog::~CommitmentDialog() = default;

void CommitmentDialog::showCommitment() {
    if (!m_session.open())
        return;
    const Proof& p = m_session.proof();
    m_lblShortCode->setText(m_session.shortCode());
    // The card in two lines of 32 digits, so the window stays narrow.
    m_lblCard->setText(QString::fromLatin1(p.card.left(32)) + QLatin1Char('\n') +
                       QString::fromLatin1(p.card.mid(32)));
    const QImage code = qrCode(VerifyScheme::cardCodeText(
        p.card, VerifyScheme::sha256Hex(p.roster), VerifyScheme::sha256Hex(p.prizes), p.commit));
    // Every module the same whole number of pixels, so it scans cleanly.
    const int scale = code.isNull() ? 1 : std::max(1, kQrPixels / code.width());
    m_imgQrCode->setPixmap(QPixmap::fromImage(code.scaled(
        code.width() * scale, code.height() * scale, Qt::KeepAspectRatio, Qt::FastTransformation)));
    m_lblCounts->setText(QStringLiteral("参与者 %1 人，奖项 %2 个")
                             .arg(m_session.state().participantCount())
                             .arg(m_session.state().prizeCount()));
    const bool confirmed = m_session.confirmed();
    m_edtEntropy->setText(confirmed ? p.entropy : QString());
    m_edtEntropy->setReadOnly(confirmed);
    m_btnConfirm->setEnabled(!confirmed);
}

bool CommitmentDialog::confirmEntropy() {
    const QString refusal = m_session.confirm(m_edtEntropy->text());
    if (!refusal.isEmpty()) {
        showError(refusal);
        return false;
    }
    showCommitment();
    accept();
    return true;
}

QImage CommitmentDialog::qrCode(const QByteArray& text) {
    QRcode* code = QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return QImage();
    const int side = code->width + 2 * kQuietZone;
    QImage image(side, side, QImage::Format_Mono);
    image.fill(0); // colour 0 is white in the table below
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                image.setPixel(x + kQuietZone, y + kQuietZone, 1);
    QRcode_free(code);
    return image;
}
