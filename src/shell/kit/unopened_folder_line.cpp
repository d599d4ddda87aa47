/*
 * A label that is hidden at first and shows a notice followed by a selectable folder path. It
 * hides again when given no folder.
 */
#include "shell/kit/unopened_folder_line.h"

#include "shell/kit/localization.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto::kit {

UnopenedFolderLine::UnopenedFolderLine(QWidget* parent) : QLabel(parent) {
    setObjectName("unopenedFolder");
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTextStyle(this, TextStyle::callout);
    hide();
}

void UnopenedFolderLine::setFolder(const std::optional<std::string>& folder) {
    // The path stands alone on its line, as it is, so that it copies whole.
    const QString text =
        folder ? L("Nothing on this desktop opens folders. Open this folder another way:") + '\n' +
                     qtext(*folder)
               : QString();
    // Unchanged text skips the update, which leaves any selection alone. No folder gives empty
    // text, and the label then hides.
    if (text == this->text()) return;
    setText(text);
    setAccessibleName(text);
    setVisible(folder.has_value());
}

}  // namespace kelto::kit
