/*
 * Builds one row widget for a context item: a left column with the value elided in the middle and,
 * when there is one, the title below it in a secondary caption style, and the item's duration on
 * the right in monospaced digits. A right-click pops up the menu from menu(). That menu holds the
 * workspace's context actions while a workspace is still set, and a single Copy action otherwise.
 */
#include "mainwindow/timeline/context_item_row.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "platform/workspace.h"
#include "mainwindow/timeline/timeline_style.h"
#include "shell/kit/context_actions.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {

ContextItemRow::ContextItemRow(ContextItem item, platform::Workspace* workspace, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), workspace_(workspace) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* value = new kit::ElidedLabel(Qt::ElideMiddle, this);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setMinimumWidth(40);
    value->setFullText(kit::qtext(item_.value));
    texts->addWidget(value);
    if (item_.title) {
        auto* title = new kit::ElidedLabel(Qt::ElideRight, this);
        title->setFullText(kit::qtext(*item_.title));
        kit::setTextStyle(title, kit::TextStyle::caption);
        kit::setSecondary(title);
        // An Ignored horizontal policy keeps a long title from widening the row, so the title
        // elides instead.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(title);
    }
    // Stretch 1 gives the text column all leftover width, and the duration keeps its own size at
    // the top.
    row->addLayout(texts, 1);
    row->addSpacing(8);
    QLabel* seconds = kit::plainLabel(kit::format::duration(item_.seconds), this);
    seconds->setFont(kit::monospacedDigits(seconds->font()));
    kit::setSecondary(seconds);
    row->addWidget(seconds, 0, Qt::AlignTop);
    kit::setPlainToolTip(this, kit::qtext(item_.value));
}

std::unique_ptr<QMenu> ContextItemRow::menu() {
    auto menu = std::make_unique<QMenu>(this);
    // workspace_ is a QPointer, so a workspace that has been deleted reads as null and the menu
    // falls back to Copy.
    if (workspace_) {
        kit::addContextActions(*menu, item_.type, kit::qtext(item_.value), *workspace_);
    } else {
        // The value is captured by copy, so the action does not read the row when it fires.
        menu->addAction(kit::L("Copy"), [value = kit::qtext(item_.value)] {
            kit::copyToClipboard(value);
        });
    }
    return menu;
}

void ContextItemRow::contextMenuEvent(QContextMenuEvent* event) {
    // release hands the menu to Qt: WA_DeleteOnClose deletes it once it closes, and popup returns
    // at once. The row is also its parent.
    QMenu* shown = menu().release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPos());
}

}  // namespace kelto
