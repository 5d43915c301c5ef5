#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Every dialog of the program goes through here, so tests can script the
// answers and check exactly what the user was shown.
namespace Dialogs {

enum class Kind { Info, Question, Error, Message, SaveFile, Input, Color, OpenFile, Folder };

struct Asked {
    Kind kind;
    QString caption;
    QString text;           // message, or the input prompt, or the save dialog's proposed name,
                            // or the colour dialog's initial colour (#rrggbb)
    QString detail;         // save and open dialogs: filter; input box: initial value
    bool defaultNo = false; // questions: Enter and Space answer No
};

// Test hook. While installed no real dialog is shown: questions take the next
// scripted answer (No when none is left), the save dialog, the input box and
// the colour dialog take theirs (Cancel when none is left), and everything
// asked is recorded.
class Script {
public:
    static void install();
    static void uninstall();
    static bool active();
    static void answerYes(bool yes);
    // `kind` is the file kind chosen in the dialog (its description, e.g.
    // "txt文件(*.txt)"); empty takes the first kind offered.
    static void answerSaveFile(const QString& path,
                               const QString& kind = QString()); // empty = Cancel
    static void answerInput(const std::optional<QString>& value);
    static void answerOpenFile(const QString& path);             // empty = Cancel
    static void answerFolder(const QString& path);               // empty = Cancel
    static void answerColor(const std::optional<QColor>& color); // nullopt = Cancel
    // Runs `action` while the next dialog is up (as a user would act on the
    // window behind it), before its answer is taken.
    static void whileNextDialogIsUp(std::function<void()> action);
    static QList<Asked>& log();
    static QStringList texts(Kind kind); // texts of every dialog of one kind, in order
    static void clear();                 // forget the log and any unused answers
};

void showMessage(Kind kind, const QString& caption, const QString& text);
// A question that destroys data passes `defaultNo`, so that a stray Enter or
// Space answers No.
bool askQuestion(const QString& caption, const QString& text, bool defaultNo = false);
// Returns the chosen path, or an empty text on Cancel. `filter` uses the
// "description|pattern" form; `defaultExt` (".txt") is added to a bare name.
// `chosenKind`, when given, receives the description of the kind chosen.
QString askSaveFileName(const QString& filter, const QString& defaultExt,
                        const QString& proposedName, QString* chosenKind = nullptr);
std::optional<QString> inputQuery(const QString& caption, const QString& prompt,
                                  const QString& initial);
// Returns the chosen existing file, or an empty text on Cancel. `filter` is in
// Qt's form: "名单文件 (*.txt *.csv);;所有文件 (*)".
QString askOpenFileName(const QString& caption, const QString& filter);
// Returns the chosen existing folder, or an empty text on Cancel.
QString askExistingFolder(const QString& caption);
// The toolkit's colour dialog, starting at `initial`. Nothing on Cancel.
std::optional<QColor> askColor(const QString& caption, const QColor& initial);

// Loads the toolkit's own Chinese texts (standard dialogs, edit menus) once.
void installToolkitTranslation();

} // namespace Dialogs
