/*
 * Declares the General tab widget, which owns its GeneralSettingsModel by value and keeps pointers
 * to the child widgets that render() updates. model() hands callers the same model the tab renders
 * from, and showEvent re-reads the login item.
 */
#pragma once

#include <QWidget>

#include "settings/general_settings_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kelto {

namespace kit {
class InlineError;
}

// The General tab.
class GeneralSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettingsView(SettingsServices services, QWidget* parent = nullptr);

    GeneralSettingsModel& model() { return model_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    GeneralSettingsModel model_;
    QWidget* deviceRow_;
    QLabel* deviceName_;
    QCheckBox* launchAtLogin_;
    QWidget* approval_;
    kit::InlineError* launchError_;
    QWidget* updates_;
    QCheckBox* automaticChecks_;
    QLabel* version_;
    QPushButton* checkNow_;
    QComboBox* menuBarFormat_;
    QWidget* traySection_;
    QLabel* trayTextNote_;
    QComboBox* sampling_;
    QComboBox* idle_;
    QComboBox* minimum_;
    QWidget* restartRow_;
    QLabel* firstWeekday_;
};

}  // namespace kelto
