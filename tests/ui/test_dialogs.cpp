#include "TestSupport.h"

#include "ui/common/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

const QString kMarkup = QStringLiteral("<b>VIP</b> Wang<br>Wu");

struct Seen {
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// Looks at the real dialog once it is up, then closes it.
void inspectNextDialog(Seen* seen) {
    QTimer::singleShot(0, [seen] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text().contains(QStringLiteral("VIP"))) {
                seen->text = label->text();
                seen->format = label->textFormat();
            }
        }
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            box->done(QMessageBox::No);
        else if (auto* input = qobject_cast<QDialog*>(dialog))
            input->reject();
    });
}

} // namespace

// Every dialog shows its text as typed: a participant named with markup is
// not shown bold or broken over lines.
class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textsAreShownPlain_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("info") << "info";
        QTest::newRow("error") << "error";
        QTest::newRow("plain message") << "message";
        QTest::newRow("question") << "question";
        QTest::newRow("input box") << "input";
    }
    void textsAreShownPlain() {
        QFETCH(QString, dialog);
        UiTestEnv env;
        Dialogs::Script::uninstall(); // the real dialogs
        Seen seen;
        inspectNextDialog(&seen);
        const QString text = "是否删除 " + kMarkup + "？";
        if (dialog == "info")
            Dialogs::showMessage(Dialogs::Kind::Info, "完成", text);
        else if (dialog == "error")
            Dialogs::showMessage(Dialogs::Kind::Error, "错误", text);
        else if (dialog == "message")
            Dialogs::showMessage(Dialogs::Kind::Message, "Quorva抽奖软件", text);
        else if (dialog == "question")
            QVERIFY(!Dialogs::askQuestion("确认", text));
        else
            QVERIFY(!Dialogs::inputQuery("修改", text, kMarkup).has_value());
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.format, Qt::PlainText);
    }

    // A question that destroys data answers No to a stray Enter or Space;
    // an ordinary one keeps Yes as its default.
    void destructiveQuestionsDefaultToNo_data() {
        QTest::addColumn<bool>("defaultNo");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("destructive, Enter") << true << int(Qt::Key_Return) << false;
        QTest::newRow("destructive, Space") << true << int(Qt::Key_Space) << false;
        QTest::newRow("ordinary, Enter") << false << int(Qt::Key_Return) << true;
    }
    void destructiveQuestionsDefaultToNo() {
        QFETCH(bool, defaultNo);
        QFETCH(int, key);
        QFETCH(bool, answer);
        UiTestEnv env;
        Dialogs::Script::uninstall(); // the real dialogs
        QTimer::singleShot(0, [key] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            // The key goes where the box's focus is: on its default button.
            QWidget* target = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClick(target, Qt::Key(key));
        });
        // A key that answers nothing must not hang the test.
        QTimer::singleShot(3000, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(-1);
        });
        QCOMPARE(
            Dialogs::askQuestion("确认", "将清空全部名单，且不能恢复，是否继续清空？", defaultNo),
            answer);
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
