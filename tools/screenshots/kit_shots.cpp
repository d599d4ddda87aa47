// The kit's own drawings: the symbol table and the empty state.

#include <QGridLayout>
#include <QLabel>

#include "shell/kit/content_unavailable.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"
#include "shot.h"

namespace kelto::shots {
namespace {

using kit::L;

const Registrar symbolSheet("kit-symbols", [](Context&) {
    auto sheet = std::make_unique<QWidget>();
    sheet->setAutoFillBackground(true);
    auto* grid = new QGridLayout(sheet.get());
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    int index = 0;
    const int columns = 4;
    for (const auto& entry : kit::symbolTable()) {
        auto* icon = new QLabel;
        icon->setPixmap(kit::symbolIcon(entry.symbol).pixmap(20, 20));
        auto* name = kit::plainLabel(QString::fromLatin1(entry.symbol.data(),
                                                         static_cast<qsizetype>(entry.symbol.size())));
        kit::setTextStyle(name, kit::TextStyle::caption);
        const int row = index / columns;
        const int column = (index % columns) * 2;
        grid->addWidget(icon, row, column);
        grid->addWidget(name, row, column + 1);
        ++index;
    }
    return Shot{std::move(sheet), {}, {}};
});

const Registrar emptyState("kit-content-unavailable", [](Context&) {
    auto view = std::make_unique<kit::ContentUnavailable>(
        L("Search Your Activity"), "magnifyingglass",
        L("Find the day you worked on something by its app, website, file or window title."));
    view->setAutoFillBackground(true);
    return Shot{std::move(view), {480, 320}, {}};
});

}  // namespace
}  // namespace kelto::shots
