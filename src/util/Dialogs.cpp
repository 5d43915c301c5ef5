/*
 * Every dialog the program shows passes through these functions. Each one first checks a shared
 * script state: while a test has installed it, the request is only logged and the answer comes
 * from a queue of scripted answers; otherwise a real, modal Qt dialog opens over the active
 * window. Answers are taken from the front of their queue. An empty queue reads as No or Cancel.
 * The log keeps every request in order, so tests can check it afterwards.
 */
#include "util/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <deque>

namespace Dialogs {
namespace {

// One process-wide instance, reached through S(). Each dialog kind has its own answer queue, so
// answers for different kinds never use up one another.
struct ScriptState {
    bool active = false;
    std::deque<bool> yes;
    std::deque<QString> files;
    std::deque<std::optional<QString>> inputs;
    QList<Asked> log;
};

ScriptState& S() {
    static ScriptState s;
    return s;
}

// The dialog's parent is whatever window is active; it may be null, and the dialog then has no
// parent.
QWidget* owner() { return QApplication::activeWindow(); }

QMessageBox::Icon iconFor(Kind kind) {
    switch (kind) {
    case Kind::Info:
        return QMessageBox::Information;
    case Kind::Question:
        return QMessageBox::Question;
    case Kind::Error:
        return QMessageBox::Critical;
    // Kinds that have no icon of their own, such as Message, show no icon.
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

void Script::Install() {
    // Replacing the whole state first drops answers and log entries left over from an earlier test
    // before scripting is switched on.
    S() = ScriptState{};
    S().active = true;
}
// Resetting to a fresh state also clears the active flag, so the next dialog is a real one.
void Script::Uninstall() { S() = ScriptState{}; }
bool Script::Active() { return S().active; }
void Script::AnswerYes(bool yes) { S().yes.push_back(yes); }
void Script::AnswerSaveFile(const QString& path) { S().files.push_back(path); }
void Script::AnswerInput(const std::optional<QString>& value) { S().inputs.push_back(value); }
QList<Asked>& Script::Log() { return S().log; }
QStringList Script::Texts(Kind kind) {
    QStringList out;
    for (const Asked& a : S().log)
        if (a.kind == kind)
            out << a.text;
    return out;
}
// Unlike Uninstall, this leaves scripting switched on.
void Script::Clear() {
    S().yes.clear();
    S().files.clear();
    S().inputs.clear();
    S().log.clear();
}

void ShowMessage(Kind kind, const QString& caption, const QString& text) {
    // Scripted messages are only logged; no OK answer is needed or consumed.
    if (S().active) {
        S().log.append({kind, caption, text, {}});
        return;
    }
    QMessageBox box(iconFor(kind), caption, text, QMessageBox::Ok, owner());
    // Relabels the standard OK button with the program's own caption.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool AskQuestion(const QString& caption, const QString& text) {
    if (S().active) {
        S().log.append({Kind::Question, caption, text, {}});
        // An empty queue counts as No, the same answer as closing the real box with Escape.
        if (S().yes.empty())
            return false;
        bool answer = S().yes.front();
        S().yes.pop_front();
        return answer;
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    owner());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    // Escape and the close button both answer No.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString AskSaveFileName(const QString& filter, const QString& defaultExt,
                        const QString& proposedName) {
    QString chosen;
    if (S().active) {
        // The proposed name goes into the text field and the filter into the detail field,
        // matching what Asked documents.
        S().log.append({Kind::SaveFile, QString(), proposedName, filter});
        if (!S().files.empty()) {
            chosen = S().files.front();
            S().files.pop_front();
        }
    } else {
        // "txt文件(*.txt)|*.txt" -> "txt文件(*.txt)"; the pattern part is already in the text.
        QString qtFilter = filter.section('|', 0, 0);
        // Overwriting is not confirmed here; ExportGridToText asks its own question and deletes
        // the old file itself.
        chosen = QFileDialog::getSaveFileName(owner(), QString(), proposedName, qtFilter, nullptr,
                                              QFileDialog::DontConfirmOverwrite);
    }
    // Applies to scripted answers as well: "list" becomes "list.txt", while "a.csv" and an empty
    // answer (Cancel) are left alone.
    if (!chosen.isEmpty() && !defaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += defaultExt;
    return chosen;
}

std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                  const QString& initial) {
    if (S().active) {
        S().log.append({Kind::Input, caption, prompt, initial});
        // Running out of answers is Cancel; a scripted std::nullopt is also Cancel.
        if (S().inputs.empty())
            return std::nullopt;
        auto v = S().inputs.front();
        S().inputs.pop_front();
        return v;
    }
    bool ok = false;
    QString v = QInputDialog::getText(owner(), caption, prompt, QLineEdit::Normal, initial, &ok);
    // ok is false when the user cancelled the box; an accepted empty text is still returned as a
    // value.
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace Dialogs
