/*
 * Shows the given applications in a modal list, each item with its icon, a capped name and its app
 * id kept in Qt::UserRole. Typing in the filter hides the items whose shown name lacks the text.
 * The Ignore button is enabled only while the current item is visible. choose() is reached by the
 * button or by activating an item, emits chosen() with the stored id and accepts the dialog.
 */
#include "settings/app_chooser.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/kit/sheet_buttons.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/capped_text.h"
#include "shell/kit/localization.h"

namespace kelto {
namespace {

// The filter matches this shortened text, so a match past the cap is not found.
constexpr qsizetype kNameLimit = 200;

}  // namespace

AppChooser::AppChooser(std::vector<platform::InstalledApplication> applications, QWidget* parent)
    : QDialog(parent), applications_(std::move(applications)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(kit::L("Ignore"));
    resize(420, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    filter_ = new QLineEdit(this);
    filter_->setClearButtonEnabled(true);
    layout->addWidget(filter_);
    list_ = new QListWidget(this);
    list_->setIconSize(QSize(18, 18));
    list_->setUniformItemSizes(true);
    for (const auto& app : applications_) {
        // Item texts are plain: a name with "<b>" or "&" shows as written.
        auto* item = new QListWidgetItem(
            kit::AppIcons::iconOrPlaceholder(app.id, palette()),
            kit::cappedText(kit::qtext(app.name), kNameLimit), list_);
        // choose() reads the id from here, since the shown text may be capped.
        item->setData(Qt::UserRole, kit::qtext(app.id));
        // Escaped so that the tooltip shows the id as written even if it looks like markup.
        item->setToolTip(kit::qtext(app.id).toHtmlEscaped());
    }
    layout->addWidget(list_, 1);

    ignore_ = kit::addSheetButtons(this, layout, kit::L("Ignore"));
    connect(ignore_, &QPushButton::clicked, this, &AppChooser::choose);
    connect(list_, &QListWidget::itemActivated, this, &AppChooser::choose);
    connect(filter_, &QLineEdit::textChanged, this, &AppChooser::filter);
    // The row is -1 when nothing is current, and a hidden row can still be current after
    // filtering.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        ignore_->setEnabled(row >= 0 && !list_->item(row)->isHidden());
    });
    // No row is current at first.
    ignore_->setEnabled(false);
}

void AppChooser::choose() {
    auto* item = list_->currentItem();
    // Both the button and item activation land here, so the visibility check is repeated.
    if (!item || item->isHidden()) return;
    emit chosen(item->data(Qt::UserRole).toString().toStdString());
    accept();
}

void AppChooser::filter(const QString& text) {
    for (int i = 0; i < list_->count(); ++i) {
        auto* item = list_->item(i);
        // Empty text shows every item; otherwise it is a case-insensitive substring test, so
        // "edit" keeps "Text Editor".
        item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
    }
    // Hiding items leaves the current row unchanged and emits no currentRowChanged, so the button
    // is updated here.
    auto* current = list_->currentItem();
    ignore_->setEnabled(current && !current->isHidden());
}

}  // namespace kelto
