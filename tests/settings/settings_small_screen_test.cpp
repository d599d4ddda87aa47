// Settings on a small screen with a large font: a 1280 by 720 screen (its own test program,
// since the screen is chosen before the application starts) and a font half as large again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/fake_application_catalogue.h"
#include "platform/fake/offscreen_screen.h"
#include "settings/ignore_pane.h"
#include "settings/settings_window.h"
#include "settings/work_hours_pane.h"
#include "settings_fixture.h"
#include "shell/window_router.h"

namespace kelto {
namespace {

const QSize kScreen(1280, 720);

// Where `widget` is not shown whole (or, when taller than a view, not from its top): a scroll
// area around it, or the window, hides it. Empty when it is in view.
std::string hiddenPart(QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        QWidget* view = w;
        if (auto* scroller = qobject_cast<QScrollArea*>(w)) view = scroller->viewport();
        else if (!w->isWindow()) continue;
        const QRect shown = view->rect();
        QRect rect(widget->mapTo(view, QPoint(0, 0)), widget->size());
        if (rect.height() > shown.height()) rect.setHeight(shown.height());
        if (!shown.contains(rect)) {
            return "outside " + std::string(w->metaObject()->className()) + " at y " +
                   std::to_string(rect.y()) + " of " + std::to_string(shown.height());
        }
    }
    return {};
}

std::string nameOf(QWidget* widget) {
    std::string name = widget->metaObject()->className();
    if (!widget->objectName().isEmpty()) name += " " + widget->objectName().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        name += " \"" + button->text().toStdString() + "\"";
    }
    return name;
}

// Where `widget` lies in what scrolls it (or in `page`), which Tab moving the view leaves alone.
QRect placeIn(QWidget* widget, QWidget* page) {
    QWidget* frame = page;
    for (QWidget* w = widget->parentWidget(); w && w != page; w = w->parentWidget()) {
        if (auto* scroller = qobject_cast<QScrollArea*>(w)) frame = scroller->widget();
    }
    return {widget->mapTo(frame, QPoint(0, 0)), widget->size()};
}

class SettingsOnASmallScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Calendars refused: their "Open Settings" shows in the Calendar and Privacy panes.
        f.eventStore->setAuthorization(platform::CalendarAuthorization::denied);
        f.calendarService = std::make_unique<CalendarService>(*f.database, f.eventStore);
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), kScreen);
        original = QApplication::font();
        QFont larger = original;
        larger.setPointSizeF(original.pointSizeF() * 1.5);
        QApplication::setFont(larger);
        router.registerWindow(WindowRouter::settings, [this] {
            SettingsWindow::Panes panes{
                .workHours = [this](QWidget* parent) -> QWidget* {
                    return new WorkHoursPane(f.database.get(), [] {}, f.services().environment,
                                             parent);
                },
                .ignore = [this](QWidget* parent) -> QWidget* {
                    return new IgnorePane(
                        {f.database.get(), [] {}, &f.workspace,
                         std::make_shared<platform::FakeApplicationCatalogue>(), "kelto",
                         f.services().environment},
                        parent);
                },
                .openExport = {}};
            return new SettingsWindow(f.services(), std::move(panes));
        });
    }
    void TearDown() override {
        delete window.data();
        f.pool.settle();
        QApplication::setFont(original);
    }

    // Tabs from the tab bar through the shown pane back to the tab bar, both ways: every
    // control it reaches is in view as it gets the focus, every control of the pane is
    // reached, and forwards none lies wholly above the one before it.
    void tabThroughPane(int index) {
        window->tabs()->setCurrentIndex(index);
        f.pool.settle();
        QApplication::processEvents();
        QWidget* page = window->tabs()->currentWidget();
        SCOPED_TRACE(window->tabs()->tabText(index).toStdString());
        std::set<QWidget*> controls;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled()) {
                controls.insert(w);
            }
        }
        QTabBar* bar = window->tabs()->tabBar();
        // Backwards first: from the tab bar to the pane's last control, far below.
        for (Qt::Key key : {Qt::Key_Backtab, Qt::Key_Tab}) {
            bar->setFocus(Qt::TabFocusReason);
            std::set<QWidget*> reached;
            std::vector<QWidget*> order;
            for (int i = 0; i < 200; ++i) {
                QTest::keyClick(QApplication::focusWidget(), key);
                QWidget* focused = QApplication::focusWidget();
                if (!focused || focused == bar || reached.contains(focused)) break;
                reached.insert(focused);
                order.push_back(focused);
                EXPECT_EQ(hiddenPart(focused), "") << nameOf(focused) << " by " << key;
            }
            for (size_t i = 1; key == Qt::Key_Tab && i < order.size(); ++i) {
                EXPECT_GT(placeIn(order[i], page).bottom(), placeIn(order[i - 1], page).top())
                    << nameOf(order[i]) << " after " << nameOf(order[i - 1]);
            }
            for (QWidget* control : controls) {
                EXPECT_TRUE(reached.contains(control)) << nameOf(control) << " never reached";
            }
        }
        // Nothing is cut: the panes fit their width, and each section no taller than the view
        // scrolls into view whole.
        for (auto* scroller : page->findChildren<QScrollArea*>()) {
            EXPECT_LE(scroller->widget()->minimumSizeHint().width(),
                      scroller->viewport()->width());
        }
        for (auto* section : page->findChildren<QGroupBox*>()) {
            if (!section->isVisibleTo(window)) continue;
            for (QWidget* w = section->parentWidget(); w != page; w = w->parentWidget()) {
                auto* scroller = qobject_cast<QScrollArea*>(w);
                if (!scroller) continue;
                if (section->height() > scroller->viewport()->height()) break;
                scroller->ensureWidgetVisible(section, 0, 0);
                EXPECT_EQ(hiddenPart(section), "") << section->title().toStdString();
            }
        }
    }

    QFont original;
    testing::SettingsFixture f;
    WindowRouter router;
    QPointer<SettingsWindow> window;
};

// Opened as the program opens it, the window lies whole on the screen with every tab title
// whole; it can be made smaller still; at either size Tab reaches every control of every pane
// in view, the Privacy pane's deletions included.
TEST_F(SettingsOnASmallScreen, ItFitsAndTabReachesEveryControlInView) {
    window = qobject_cast<SettingsWindow*>(router.open(WindowRouter::settings));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    QTabBar* bar = window->tabs()->tabBar();
    for (int i = 0; i < bar->count(); ++i) EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)));

    const int opened = window->height();
    for (int height : {opened, 360}) {
        SCOPED_TRACE(height);
        window->resize(window->width(), height);
        QApplication::processEvents();
        ASSERT_EQ(window->height(), height);
        for (int i = 0; i < window->tabs()->count(); ++i) tabThroughPane(i);
    }
    for (const char* name : {"deleteRange", "deleteAll"}) {
        EXPECT_TRUE(window->findChild<QWidget*>(name)) << name;
    }
}

}  // namespace
}  // namespace kelto

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir screenFolder;
    kelto::platform::useLargeOffscreenScreen(screenFolder, kelto::kScreen.width(),
                                             kelto::kScreen.height());
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    return RUN_ALL_TESTS();
}
