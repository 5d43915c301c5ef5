/*
 * Routes every message, question, file, folder, input and colour dialog through one place. When a
 * script is installed, each call records an Asked entry in a process-wide log and pops its answer
 * from its own queue; otherwise it shows the real Qt dialog, owned by the active window. Tests
 * fill the queues in the order the code will ask, and an empty queue gives Cancel or No.
 * installToolkitTranslation runs before the colour dialog so its texts come in Chinese.
 */
#include "ui/common/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <deque>
#include <utility>

namespace Dialogs {
namespace {

// One queue per dialog kind, so answers meant for one kind are never used up by another; each
// function pops only from its own.
struct ScriptState {
    bool active = false;
    std::deque<bool> yes;
    std::deque<std::pair<QString, QString>> files; // path, kind
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QColor>> colors;
    std::deque<QString> openFiles;
    std::deque<QString> folders;
    std::function<void()> whileUp;
    QList<Asked> log;
};

// A function-local static, built on first use and shared by every call in the process.
ScriptState& S() {
    static ScriptState s;
    return s;
}

// Records what was asked and runs the action meant for while it is up.
void record(const Asked& asked) {
    S().log.append(asked);
    // The action is taken out before it runs, so it runs once, and a dialog it opens itself does
    // not run it again.
    if (auto action = std::exchange(S().whileUp, nullptr))
        action();
}

QWidget* owner() {
    return QApplication::activeWindow();
}

QMessageBox::Icon iconFor(Kind kind) {
    switch (kind) {
    case Kind::Info:
        return QMessageBox::Information;
    case Kind::Question:
        return QMessageBox::Question;
    case Kind::Error:
        return QMessageBox::Critical;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

void Script::install() {
    // Resetting first drops answers and log entries left over from an earlier script.
    S() = ScriptState{};
    S().active = true;
}
void Script::uninstall() {
    // Resets everything, which also makes active false, so real dialogs are shown again.
    S() = ScriptState{};
}
bool Script::active() {
    return S().active;
}
void Script::answerYes(bool yes) {
    S().yes.push_back(yes);
}
void Script::answerSaveFile(const QString& path, const QString& kind) {
    S().files.push_back({path, kind});
}
void Script::answerInput(const std::optional<QString>& value) {
    S().inputs.push_back(value);
}
void Script::answerOpenFile(const QString& path) {
    S().openFiles.push_back(path);
}
void Script::answerFolder(const QString& path) {
    S().folders.push_back(path);
}
void Script::answerColor(const std::optional<QColor>& color) {
    S().colors.push_back(color);
}
void Script::whileNextDialogIsUp(std::function<void()> action) {
    S().whileUp = std::move(action);
}
QList<Asked>& Script::log() {
    return S().log;
}
QStringList Script::texts(Kind kind) {
    QStringList out;
    for (const Asked& a : S().log)
        if (a.kind == kind)
            out << a.text;
    return out;
}
// Unlike install and uninstall, this leaves active as it is.
void Script::clear() {
    S().yes.clear();
    S().files.clear();
    S().inputs.clear();
    S().colors.clear();
    S().openFiles.clear();
    S().folders.clear();
    S().whileUp = nullptr;
    S().log.clear();
}

void showMessage(Kind kind, const QString& caption, const QString& text) {
    if (S().active) {
        record({kind, caption, text, {}});
        return;
    }
    // With no active window the box has no owner.
    QMessageBox box(iconFor(kind), caption, text, QMessageBox::Ok, owner());
    box.setTextFormat(Qt::PlainText); // names are shown as typed, never as markup
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool askQuestion(const QString& caption, const QString& text, bool defaultNo) {
    if (S().active) {
        record({Kind::Question, caption, text, {}, defaultNo});
        if (S().yes.empty())
            return false;
        bool answer = S().yes.front();
        S().yes.pop_front();
        return answer;
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    owner());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setEscapeButton(QMessageBox::No);
    // Escape always means No; Enter and Space follow defaultNo.
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QString askSaveFileName(const QString& filter, const QString& defaultExt,
                        const QString& proposedName, QString* chosenKind) {
    QString chosen;
    // "txt文件(*.txt)|*.txt|…" -> "txt文件(*.txt);;…": the descriptions already
    // hold their patterns.
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Even-indexed parts are descriptions and odd ones their patterns:
    // "txt文件(*.txt)|*.txt|表格(*.xlsx)|*.xlsx" gives the descriptions "txt文件(*.txt)" and
    // "表格(*.xlsx)".
    QStringList descriptions;
    for (int i = 0; i < parts.size(); i += 2)
        descriptions << parts[i];
    // The first description is the kind reported when nothing else is chosen.
    QString selected = descriptions.value(0);
    if (S().active) {
        // The log keeps the proposed name as text and the filter, before conversion, as detail.
        record({Kind::SaveFile, QString(), proposedName, filter});
        if (!S().files.empty()) {
            chosen = S().files.front().first;
            // A scripted path is used as given; its kind only changes what chosenKind reports, not
            // the ending added.
            if (!S().files.front().second.isEmpty())
                selected = S().files.front().second;
            S().files.pop_front();
        }
    } else {
        chosen = QFileDialog::getSaveFileName(owner(), QString(), proposedName,
                                              descriptions.join(QStringLiteral(";;")), &selected,
                                              QFileDialog::DontConfirmOverwrite);
        // A bare name takes the ending of the type chosen in the dialog.
        const int at = int(descriptions.indexOf(selected));
        // Only a kind after the first adds its own ending. With the filter above, choosing the
        // second kind and typing "list" gives at 1 and parts[3] "*.xlsx", so the name becomes
        // "list.xlsx". The first kind leaves the name bare for defaultExt below.
        if (at > 0 && QFileInfo(chosen).suffix().isEmpty())
            chosen += parts.value(2 * at + 1).mid(1); // "*.xlsx" -> ".xlsx"
    }
    // Runs on both paths, and only on a non-empty name without a suffix, so Cancel stays empty and
    // "list.xlsx" does not become "list.xlsx.txt".
    if (!chosen.isEmpty() && !defaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += defaultExt;
    if (chosenKind)
        *chosenKind = selected;
    return chosen;
}

std::optional<QString> inputQuery(const QString& caption, const QString& prompt,
                                  const QString& initial) {
    if (S().active) {
        record({Kind::Input, caption, prompt, initial});
        if (S().inputs.empty())
            return std::nullopt;
        auto v = S().inputs.front();
        S().inputs.pop_front();
        return v;
    }
    QInputDialog dialog(owner());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    // Plain text on every label of the box, so a prompt holding a name is not read as markup.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString askOpenFileName(const QString& caption, const QString& filter) {
    if (S().active) {
        record({Kind::OpenFile, caption, QString(), filter});
        if (S().openFiles.empty())
            return QString();
        QString chosen = S().openFiles.front();
        S().openFiles.pop_front();
        return chosen;
    }
    return QFileDialog::getOpenFileName(owner(), caption, QString(), filter);
}

QString askExistingFolder(const QString& caption) {
    if (S().active) {
        record({Kind::Folder, caption, QString(), QString()});
        if (S().folders.empty())
            return QString();
        QString chosen = S().folders.front();
        S().folders.pop_front();
        return chosen;
    }
    return QFileDialog::getExistingDirectory(owner(), caption);
}

std::optional<QColor> askColor(const QString& caption, const QColor& initial) {
    if (S().active) {
        record({Kind::Color, caption, initial.name(), {}});
        if (S().colors.empty())
            return std::nullopt;
        auto c = S().colors.front();
        S().colors.pop_front();
        return c;
    }
    // Loaded just before the first real colour dialog; later calls return at once.
    installToolkitTranslation();
    // The toolkit's own dialog, so its texts follow the Chinese translation.
    const QColor chosen =
        QColorDialog::getColor(initial, owner(), caption, QColorDialog::DontUseNativeDialog);
    // QColorDialog gives an invalid colour on Cancel, which becomes nothing here.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

void installToolkitTranslation() {
    static bool done = false;
    // Without an application object there is nowhere to install the translator, and done stays
    // false, so a later call tries again.
    if (done || !QCoreApplication::instance())
        return;
    done = true;
    // The translator is parented to the application object, which deletes it.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator; // no translation installed: the toolkit's English stays
}

} // namespace Dialogs
