#include "ui/common/ShellOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace {
std::function<void(const QString&)>& hook() {
    static std::function<void(const QString&)> h;
    return h;
}
} // namespace

void setShellOpenHook(std::function<void(const QString& path)> h) {
    hook() = std::move(h);
}

void shellOpen(const QString& path) {
    if (hook()) {
        hook()(path);
        return;
    }
    // Callers build paths with doubled separators; the desktop gets a clean one.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(path)));
}
