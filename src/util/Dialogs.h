#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Every dialog of the program goes through here, so tests can script the
// answers and check exactly what the user was shown.
namespace Dialogs {

enum class Kind { Info, Question, Error, Message, SaveFile, Input };

struct Asked {
    Kind kind;
    QString caption;
    QString text;   // message, or the input prompt, or the save dialog's proposed name
    QString detail; // save dialog: filter; input box: initial value
};

// Test hook. While installed no real dialog is shown: questions take the next
// scripted answer (No when none is left), the save dialog and the input box
// take theirs (Cancel when none is left), and everything asked is recorded.
class Script {
public:
    static void Install();
    static void Uninstall();
    static bool Active();
    static void AnswerYes(bool yes);
    static void AnswerSaveFile(const QString& path); // empty = Cancel
    static void AnswerInput(const std::optional<QString>& value);
    static QList<Asked>& Log();
    static QStringList Texts(Kind kind); // texts of every dialog of one kind, in order
    static void Clear();                 // forget the log and any unused answers
};

void ShowMessage(Kind kind, const QString& caption, const QString& text);
bool AskQuestion(const QString& caption, const QString& text);
// Returns the chosen path, or an empty text on Cancel. `filter` uses the
// "description|pattern" form; `defaultExt` (".txt") is added to a bare name.
QString AskSaveFileName(const QString& filter, const QString& defaultExt,
                        const QString& proposedName);
std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                  const QString& initial);

} // namespace Dialogs
