/*
 * A window-modal dialog with a single line edit. Every text change re-renders the refusal, the
 * hint and the Add button's enabled state through WebsiteEntry. Add and Return both call add,
 * which validates the entry again before emitting websiteAdded with the normalised host and
 * accepting the dialog.
 */
#include "settings/website_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/website_entry.h"
#include "shell/kit/inline_error.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/sheet_buttons.h"
#include "shell/kit/text_style.h"

namespace kelto {

WebsiteSheet::WebsiteSheet(QWidget* parent) : QDialog(parent) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(kit::L("Ignore a Website"));
    setFixedWidth(380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(kit::L("Ignore a Website"), this);
    kit::setTextStyle(heading, kit::TextStyle::headline);
    layout->addWidget(heading);

    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QStringLiteral("example.com"));
    layout->addWidget(field_);
    error_ = new kit::InlineError(this);
    error_->setObjectName("refusal");
    layout->addWidget(error_);
    hint_ = kit::plainLabel({}, this);
    hint_->setWordWrap(true);
    kit::setTextStyle(hint_, kit::TextStyle::caption);
    kit::setSecondary(hint_);
    layout->addWidget(hint_);

    // The sheet's buttons come from addSheetButtons, and only the returned Add button is wired
    // here.
    add_ = kit::addSheetButtons(this, layout, kit::L("Add"));
    connect(add_, &QPushButton::clicked, this, &WebsiteSheet::add);
    // Return reaches add even while the Add button is disabled, which is why add checks the entry
    // again.
    connect(field_, &QLineEdit::returnPressed, this, &WebsiteSheet::add);
    connect(field_, &QLineEdit::textChanged, this, &WebsiteSheet::render);
    // The first render shows the initial hint and disables Add before anything is typed.
    render();
}

void WebsiteSheet::add() {
    const std::string domain = WebsiteEntry::domain(field_->text().toStdString());
    // Invalid entries are dropped silently here; render has already shown the reason.
    if (!WebsiteEntry::isValid(domain)) return;
    emit websiteAdded(domain);
    accept();
}

void WebsiteSheet::render() {
    const std::string text = field_->text().toStdString();
    const QString refusal = WebsiteEntry::refusal(text);
    hint_->setText(WebsiteEntry::hint(text));
    // The hint is hidden whenever there is a refusal, so at most one message shows under the
    // field.
    hint_->setVisible(refusal.isEmpty());
    error_->setError(refusal);
    add_->setEnabled(WebsiteEntry::isValid(WebsiteEntry::domain(text)));
}

}  // namespace kelto
