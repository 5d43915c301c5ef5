/*
 * Opens CommitmentDialog on a VerifiableSession committed over three names and two prizes, and
 * checks its labels, its QR image and the locking of the audience's number. A number of blanks
 * alone is refused with an error and leaves both the session and the stored commitment
 * unconfirmed. A number padded with spaces is trimmed, accepted and stored, and showing the dialog
 * again makes the field read-only and the button disabled. A second slot compares qrCode's image
 * with libqrencode's own encoding of the same line, module for module.
 */
#include "TestSupport.h"

#include "core/store/Store.h"
#include "core/verify/VerifiableSession.h"
#include "core/verify/VerifyScheme.h"
#include "ui/common/Dialogs.h"
#include "ui/draw/CommitmentDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <qrencode.h>

// The window "抽奖承诺": what it shows, and locking in the audience's number.
class TestCommitmentDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheCommitmentAndLocksTheNumber() {
        UiTestEnv env;
        env.addNames({QStringLiteral("张伟"), QStringLiteral("李娜"), QStringLiteral("王芳")});
        env.addPrize(QStringLiteral("一等奖"), 1, 1, 1);
        env.addPrize(QStringLiteral("二等奖"), 2, 2, 2);
        VerifiableSession session(testStore());
        // The commit is expected to return an empty message before the dialog is opened on it.
        QCOMPARE(session.commit(true), QString());

        CommitmentDialog dialog(session);
        dialog.showCommitment();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("抽奖承诺"));
        QCOMPARE(child<QLabel>(dialog, "lblShortCode")->text(), session.shortCode());
        // Line breaks in the label are removed before comparing, so only the card's characters
        // must match.
        QCOMPARE(child<QLabel>(dialog, "lblCard")->text().remove(QLatin1Char('\n')),
                 QString::fromLatin1(session.proof().card));
        QCOMPARE(child<QLabel>(dialog, "lblCounts")->text(),
                 QStringLiteral("参与者 3 人，奖项 2 个"));
        QCOMPARE(child<QLabel>(dialog, "lblEntropy")->text(), QStringLiteral("现场随机数"));
        QVERIFY(!child<QLabel>(dialog, "imgQrCode")->pixmap().isNull());
        auto* button = child<QPushButton>(dialog, "btnConfirm");
        QCOMPARE(button->text(), QStringLiteral("确认并锁定"));

        // Blanks only: refused, nothing kept.
        auto* entropy = child<QLineEdit>(dialog, "edtEntropy");
        QTest::keyClicks(entropy, QStringLiteral("   "));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(Dialogs::Script::texts(Dialogs::Kind::Error),
                 QStringList{QStringLiteral("请输入现场随机数。")});
        QVERIFY(!session.confirmed());
        QVERIFY(!testStore().openCommitment()->confirmed());

        entropy->clear();
        // Outer spaces are dropped and the inner ones kept, as the stored value "3 1 4 1 5" shows.
        QTest::keyClicks(entropy, QStringLiteral(" 3 1 4 1 5 "));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(session.confirmed());
        QCOMPARE(testStore().openCommitment()->proof.entropy, QStringLiteral("3 1 4 1 5"));

        // Shown again once locked: the number stays as it was.
        dialog.showCommitment();
        QVERIFY(entropy->isReadOnly());
        QVERIFY(!button->isEnabled());
        QCOMPARE(entropy->text(), QStringLiteral("3 1 4 1 5"));
    }

    // The QR code carries the commitment line, module for module.
    void theQrCodeIsTheCommitmentLine() {
        // A line shaped like a card: a prefix and four 64-character fields.
        const QByteArray text = "quorva-card 1 " + QByteArray(64, 'a') + ' ' + QByteArray(64, 'b') +
                                ' ' + QByteArray(64, 'c') + ' ' + QByteArray(64, 'd');
        const QImage image = CommitmentDialog::qrCode(text);
        // Version 0 lets the library pick the smallest version that fits, with error correction
        // level M.
        QRcode* code = QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M);
        QVERIFY(code);
        // One pixel per module plus a four-module quiet zone on each side gives width + 8.
        QCOMPARE(image.width(), code->width + 8);
        QCOMPARE(image.height(), code->width + 8);
        int differing = 0;
        for (int y = 0; y < code->width; ++y)
            for (int x = 0; x < code->width; ++x)
                differing += bool(code->data[y * code->width + x] & 1) !=
                             (image.pixelColor(x + 4, y + 4) == Qt::black);
        QRcode_free(code);
        QCOMPARE(differing, 0);
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white)); // the quiet zone
        QCOMPARE(image.pixelColor(4, 4), QColor(Qt::black)); // a finder pattern's corner
    }
};

QTEST_MAIN(TestCommitmentDialog)
#include "test_commitmentdialog.moc"
