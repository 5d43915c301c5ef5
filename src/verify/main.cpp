// Checks a published proof of a verifiable draw on its own: nothing of the
// program's data is read. Exit status 0 only when every check holds.
#include "core/verify/ProofChecker.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: quorva-verify PROOF.json\n";
        return 2;
    }
    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "cannot read " << args[1] << ": " << file.errorString() << '\n';
        return 2;
    }
    const QList<ProofChecker::Check> checks = ProofChecker::checkFile(file.readAll());
    for (const ProofChecker::Check& c : checks)
        out << c.text() << '\n';
    out << ProofChecker::verdict(checks) << '\n';
    return ProofChecker::allHold(checks) ? 0 : 1;
}
