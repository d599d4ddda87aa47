#include "mainwindow/timeline/context_item_row.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "platform/workspace.h"
#include "mainwindow/timeline/timeline_style.h"
#include "shell/kit/context_actions.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// A selectable plain-text label that cuts its text in the middle to fit its width.
class MiddleElidedLabel : public QLabel {
public:
    MiddleElidedLabel(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text)) {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(40);
        QLabel::setText(full_);
    }
    QSize sizeHint() const override {
        return {QFontMetrics(font()).horizontalAdvance(full_), QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        QLabel::setText(QFontMetrics(font()).elidedText(full_, Qt::ElideMiddle, width()));
    }

private:
    QString full_;
};

}  // namespace

ContextItemRow::ContextItemRow(ContextItem item, platform::Workspace* workspace, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), workspace_(workspace) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new MiddleElidedLabel(oneLine(item_.value), this));
    if (item_.title) {
        QLabel* title = kit::plainLabel(oneLine(*item_.title), this);
        kit::setTextStyle(title, kit::TextStyle::caption);
        kit::setSecondary(title);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(title);
    }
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
    if (workspace_) {
        kit::addContextActions(*menu, item_.type, kit::qtext(item_.value), *workspace_);
    } else {
        menu->addAction(kit::L("Copy"), [value = kit::qtext(item_.value)] {
            kit::copyToClipboard(value);
        });
    }
    return menu;
}

void ContextItemRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* shown = menu().release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPos());
}

}  // namespace kelto
