/*
 * Builds one row of the ignore list and keeps it a mirror of the rule last passed to setRule. The
 * picker, the check box and the remove button never change the shown rule themselves: each hands
 * back an edited copy through ruleChanged, or asks for removal. The row shows a change only when
 * the pane calls setRule again with the stored rule.
 */
#include "settings/ignore_rule_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "shell/kit/app_icon_view.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/capped_text.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/localization.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// How much of a schedule's name is read, before it is elided to the picker's width.
constexpr qsizetype kScheduleNameLimit = 200;
// The widest entry of the "When" picker, in average characters: however long a schedule's
// name, the rule's own name keeps its room.
constexpr int kWhenWidthInCharacters = 18;

}  // namespace

IgnoreRuleRow::IgnoreRuleRow(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);

    // The icon slot is a stack of two pages, the app's icon and a symbol label, and setRule picks
    // one by the rule's kind.
    icon_ = new QStackedWidget(this);
    icon_->setFixedWidth(20);
    appIcon_ = new kit::AppIconView(std::string(), 18, icon_);
    auto* symbol = new QLabel(icon_);
    symbol->setAlignment(Qt::AlignCenter);
    symbolIcon_ = symbol;
    icon_->addWidget(appIcon_);
    icon_->addWidget(symbol);
    layout->addWidget(icon_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    title_ = new kit::ElidedLabel(Qt::ElideMiddle, this);
    subtitle_ = new kit::ElidedLabel(Qt::ElideMiddle, this);
    kit::setTextStyle(subtitle_, kit::TextStyle::caption);
    kit::setSecondary(subtitle_);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    layout->addLayout(texts, 1);

    when_ = new QComboBox(this);
    when_->setAccessibleName(kit::L("When"));
    when_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A scroll over the list must not reschedule a rule.
    when_->setFocusPolicy(Qt::StrongFocus);
    // Together with the strong focus policy, the filter below keeps an unfocused picker from
    // taking wheel events.
    when_->installEventFilter(this);
    layout->addWidget(when_);
    connect(when_, &QComboBox::activated, this, [this](int index) {
        // Entry 0 is "Always" and entry i+1 is schedules_[i]: with two schedules, index 2 picks
        // schedules_[1].id, while index 0, or one beyond the list, clears the schedule.
        IgnoreRule next = rule_;
        if (index <= 0 || static_cast<std::size_t>(index) > schedules_.size()) {
            next.scheduleID.reset();
        } else {
            next.scheduleID = schedules_[static_cast<std::size_t>(index - 1)].id;
        }
        // Resets the picker to the stored rule before emitting, so the new choice shows only once
        // the pane stores it and calls setRule.
        setRule(rule_, {title_->fullText(), subtitle_->fullText()}, schedules_);
        if (next != rule_) emit ruleChanged(next);
    });

    enabled_ = new QCheckBox(this);
    enabled_->setAccessibleName(kit::L("Enabled"));
    layout->addWidget(enabled_);
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        // The box is set back to the stored state at once; the flipped value leaves only as the
        // copy emitted below.
        enabled_->setChecked(rule_.enabled);
        IgnoreRule next = rule_;
        next.enabled = on;
        emit ruleChanged(next);
    });

    auto* remove = new QToolButton(this);
    remove->setIcon(kit::symbolIcon("trash"));
    remove->setAutoRaise(true);
    remove->setAccessibleName(kit::L("Remove"));
    remove->setToolTip(kit::L("Remove"));
    layout->addWidget(remove);
    connect(remove, &QToolButton::clicked, this, &IgnoreRuleRow::removeRequested);

    setGraphicsEffect(new QGraphicsOpacityEffect(this));
}

bool IgnoreRuleRow::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps the wheel from the unfocused picker, and the ignored event goes on to
    // its parent widgets, so the page scrolls instead.
    if (watched == when_ && event->type() == QEvent::Wheel && !when_->hasFocus()) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void IgnoreRuleRow::setRule(const IgnoreRule& rule, const IgnoreRuleText& text,
                            const std::vector<Schedule>& schedules) {
    rule_ = rule;
    schedules_ = schedules;
    if (rule.kind == IgnoreKind::app) {
        appIcon_->setAppID(rule.value);
        icon_->setCurrentWidget(appIcon_);
    } else {
        // symbolIcon_ is always the QLabel made in the constructor, which makes this cast hold.
        auto* symbol = static_cast<QLabel*>(symbolIcon_);
        symbol->setPixmap(kit::symbolIcon(rule.kind == IgnoreKind::domain ? "globe" : "folder",
                                          palette().color(QPalette::PlaceholderText))
                              .pixmap(16, 16));
        icon_->setCurrentWidget(symbolIcon_);
    }
    title_->setFullText(text.title);
    subtitle_->setFullText(text.subtitle);

    QStringList entries{kit::L("Always")};
    // Screen readers hear the whole name.
    QStringList names{entries.front()};
    int selected = 0;
    // The cap in pixels: with an average character width of 7, it is 7 × 18 = 126.
    const int widest = when_->fontMetrics().averageCharWidth() * kWhenWidthInCharacters;
    for (std::size_t i = 0; i < schedules.size(); ++i) {
        const auto& name = schedules[i].name;
        names << (name ? kit::cappedText(kit::qtext(*name), kScheduleNameLimit)
                       : kit::L("Untitled"));
        entries << when_->fontMetrics().elidedText(names.back(), Qt::ElideRight, widest);
        // The index is offset by one for the leading "Always". When no schedule matches the rule's
        // id, selected stays 0, so the rule shows "Always".
        if (rule.scheduleID && *rule.scheduleID == schedules[i].id) {
            selected = static_cast<int>(i) + 1;
        }
    }
    QSignalBlocker block(when_);
    // Unchanged entries stay, so a redraw leaves an open list alone.
    QStringList shownNames;
    for (int i = 0; i < when_->count(); ++i) {
        shownNames << when_->itemData(i, Qt::AccessibleTextRole).toString();
    }
    // The full names kept in the accessible text role are compared, not the elided entries. The
    // list is only cleared and refilled when those names differ.
    if (shownNames != names) {
        when_->clear();
        when_->addItems(entries);
        for (int i = 0; i < names.size(); ++i) {
            when_->setItemData(i, names[i], Qt::AccessibleTextRole);
        }
    }
    when_->setCurrentIndex(selected);
    enabled_->setChecked(rule.enabled);
    // The effect set in the constructor dims a disabled rule to 60 percent opacity.
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(rule.enabled ? 1.0 : 0.6);
}

}  // namespace kelto
