#pragma once

#include <QWidget>

#include <string>
#include <string_view>

class QLabel;

namespace kelto::kit {

// The empty state of a screen or pane: a large symbol, a title and a description, centred, in
// the secondary colour. Texts are shown literally and wrapped, long words (paths) included.
class ContentUnavailable : public QWidget {
    Q_OBJECT
public:
    ContentUnavailable(const QString& title, std::string_view symbol, const QString& description,
                       QWidget* parent = nullptr);
    explicit ContentUnavailable(QWidget* parent = nullptr);

    void setContent(const QString& title, std::string_view symbol, const QString& description);

    QString title() const;
    QString description() const;
    const std::string& symbol() const { return symbol_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateSymbol();

    std::string symbol_;
    QString title_;
    QString description_;
    QLabel* symbolLabel_;
    QLabel* titleLabel_;
    QLabel* descriptionLabel_;
};

}  // namespace kelto::kit
