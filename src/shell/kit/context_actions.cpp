/*
 * Joins context values to the platform workspace. openContext lets ContextPresentation decide what
 * to do and supplies only the two workspace operations. addContextActions uses the same
 * presentation rules to decide which menu entries appear.
 */
#include "shell/kit/context_actions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

#include "core/context_presentation.h"
#include "core/home_directory.h"
#include "platform/workspace.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"

namespace kelto::kit {

void copyToClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

void openContext(std::optional<ContextType> type, std::string_view value,
                 platform::Workspace& workspace) {
    ContextPresentation::open(
        type, value, homeDirectory(),
        {.openURL = [&](const std::string& url) { workspace.openURL(url); },
         .revealFile = [&](const std::string& path) { workspace.revealFile(path); }});
}

void addContextActions(QMenu& menu, std::optional<ContextType> type, const QString& value,
                       platform::Workspace& workspace) {
    const std::string text = utf8(value);
    if (ContextPresentation::canOpen(type, text)) {
        // The action can fire after the workspace is destroyed; the QPointer makes that a no-op
        // instead of a dangling reference.
        QPointer<platform::Workspace> target(&workspace);
        menu.addAction(mnemonicSafe(L(ContextPresentation::openTitle(type))), [type, text, target] {
            if (target) openContext(type, text, *target);
        });
    }
    // Copy is offered in every case and copies the original QString, not its UTF-8 form.
    menu.addAction(mnemonicSafe(L("Copy")), [value] { copyToClipboard(value); });
}

}  // namespace kelto::kit
