// Renders every registered shot offscreen in a light and a dark palette (Fusion style) to
// PNG files, from a fixture database of realistic activity. See README.md.
//
//     kelto_screenshots [--out DIR] [--only TEXT] [--scale N] [--font-scale F] [--right-to-left]
//                       [--screen WxH] [--list]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "activity_dataset.h"
#include "platform/fake/fake_system_info.h"
#include "platform/fake/offscreen_screen.h"
#include "shell/kit/qt_text.h"
#include "shot.h"

namespace kelto::shots {
namespace {

// The dark pass uses this hand-made palette, and the light pass uses the style's standard one.
// Disabled text is set apart below so that greyed controls stay readable on the dark window
// colour.
QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2d);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor text(0xe8, 0xe8, 0xea);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x28));
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3c));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0xa0));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4c));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x42));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x32));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x0a, 0x64, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x4c, 0x9b, 0xff));
    p.setColor(QPalette::LinkVisited, QColor(0xa0, 0x7c, 0xff));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, QColor(0x70, 0x70, 0x74));
    }
    return p;
}

// Lets queued deliveries and pool work arrive until the shot is ready and nothing is pending.
bool settle(const Shot& shot) {
    // Events are handled in 20 ms slices for at most 20 seconds. A false result makes the runner
    // report the shot as not ready and skip its file.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // A shot with no ready check counts as ready at the first round.
        if (!shot.ready || shot.ready()) {
            // A little longer for follow-up work (layouts, a second delivery).
            QElapsedTimer quiet;
            quiet.start();
            while (quiet.elapsed() < 100) QApplication::processEvents(QEventLoop::AllEvents, 10);
            return true;
        }
    }
    return false;
}

// "WxH" in pixels.
std::optional<QSize> screenSize(const QString& text) {
    // Splits on a lowercase 'x' only. "1280x800" gives 1280 by 800. "1280" or "1x2x3" has the
    // wrong number of parts. Text that is not a number, or a side of zero or below (an empty
    // size), also gives nothing.
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2) return std::nullopt;
    bool wide = false, high = false;
    const QSize size(parts[0].toInt(&wide), parts[1].toInt(&high));
    if (!wide || !high || size.isEmpty()) return std::nullopt;
    return size;
}

// Defaults apply when an option is absent. `valid` turns false on any unknown option, bad value or
// option missing its value.
struct Arguments {
    QString out = QStringLiteral("build/screenshots");
    QString only;
    bool rightToLeft = false;
    // The application font's size times this: a desktop's larger default font.
    double fontScale = 1;
    // A screen of this size instead of one large enough for every window.
    std::optional<QSize> screen;
    bool list = false;
    bool valid = true;
};

// Starts at 1 to skip the program name. An option that needs a value but comes last falls through
// to the final branch and makes the arguments invalid. When an option is repeated, the later value
// wins, but a bad --screen or --font-scale keeps `valid` false.
Arguments parse(const QStringList& args) {
    Arguments a;
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--out" && i + 1 < args.size()) a.out = args[++i];
        else if (arg == "--only" && i + 1 < args.size()) a.only = args[++i];
        else if (arg == "--scale" && i + 1 < args.size()) ++i;  // read before the application
        else if (arg == "--right-to-left") a.rightToLeft = true;
        else if (arg == "--screen" && i + 1 < args.size()) {
            a.screen = screenSize(args[++i]);
            // An empty optional means the text was not a usable "WxH".
            a.valid = a.valid && a.screen;
        }
        else if (arg == "--font-scale" && i + 1 < args.size()) {
            bool number = false;
            a.fontScale = args[++i].toDouble(&number);
            // The scale must parse as a number and be above zero.
            a.valid = a.valid && number && a.fontScale > 0;
        }
        else if (arg == "--list") a.list = true;
        else a.valid = false;
    }
    return a;
}

// With --list, the names are printed before any database is built. Otherwise one fixture database
// is written for the whole run, over the 20 days up to a fixed `now`, with a fixed seed, so every
// run draws the same activity.
int run(const Arguments& arguments) {
    const auto shots = registeredShots();
    if (arguments.list) {
        for (const auto& entry : shots) std::cout << entry.name << "\n";
        return 0;
    }
    // The folder is declared before the database, so it outlives it and is removed only after the
    // database is closed.
    QTemporaryDir folder;
    const std::filesystem::path file = (folder.path() + "/fixture.sqlite").toStdString();
    const Calendar calendar("Europe/Berlin", "en_US");
    const Date now = calendar.date(2025, 12, 10, 15, 20);
    AppDatabase database(db::Pool::open(file, AppDatabase::configuration()), file, "Studio",
                         platform::FakeSystemInfo("Studio", "Desktop1,1"));
    dataset::write(database, calendar,
                   {.begin = calendar.adding(CalendarUnit::day, -20, now), .end = now, .seed = 7});

    QDir().mkpath(arguments.out);
    QApplication::setLayoutDirection(arguments.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The suffix records the options that change the picture. For example, --right-to-left
    // --font-scale 1.5 --screen 800x600 gives "-rtl-font1.5-800x600", and so files like
    // "DIR/name-rtl-font1.5-800x600-dark.png".
    QString variant = arguments.rightToLeft ? QStringLiteral("-rtl") : QString();
    if (arguments.fontScale != 1) {
        QFont font = QApplication::font();
        // A font set in pixels reports a point size of -1, so it is scaled through its pixel size
        // instead.
        if (font.pointSizeF() > 0) {
            font.setPointSizeF(font.pointSizeF() * arguments.fontScale);
        } else {
            font.setPixelSize(static_cast<int>(font.pixelSize() * arguments.fontScale));
        }
        QApplication::setFont(font);
        variant += QStringLiteral("-font%1").arg(arguments.fontScale);
    }
    if (arguments.screen) {
        variant += QStringLiteral("-%1x%2")
                       .arg(arguments.screen->width())
                       .arg(arguments.screen->height());
    }
    const QPalette light = QApplication::style()->standardPalette();
    const QPalette dark = darkPalette();
    int failures = 0;
    for (const auto& entry : shots) {
        // --only keeps the shots whose name contains the given text.
        if (!arguments.only.isEmpty() && !kelto::kit::qtext(entry.name).contains(arguments.only))
            continue;
        // Each pass gets fresh defaults and preferences, so settings one shot writes do not reach
        // the next. The database, however, is shared by all of them.
        for (bool isDark : {false, true}) {
            QApplication::setPalette(isDark ? dark : light);
            platform::FakeUserDefaults defaults;
            kit::Preferences preferences(defaults);
            Context context{database, calendar, now, defaults, preferences, isDark};
            const QString path = QStringLiteral("%1/%2%3-%4.png")
                                     .arg(arguments.out, kelto::kit::qtext(entry.name), variant,
                                          isDark ? "dark" : "light");
            try {
                Shot shot = entry.make(context);
                if (!shot.widget) throw std::runtime_error("no widget");
                // An empty size from the shot means its size hint is used.
                shot.widget->resize(shot.size.isEmpty() ? shot.widget->sizeHint() : shot.size);
                shot.widget->show();
                if (!settle(shot)) throw std::runtime_error("not ready after 20 s");
                if (!shot.widget->grab().save(path)) throw std::runtime_error("could not write");
                std::cout << path.toStdString() << "\n";
            } catch (const std::exception& e) {
                std::cerr << entry.name << (isDark ? " (dark)" : " (light)") << ": " << e.what()
                          << "\n";
                ++failures;
            }
        }
    }
    // A failed shot is counted and the others still render. Any failure makes the exit status 1.
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace kelto::shots

int main(int argc, char** argv) {
    // The offscreen platform is used unless the environment already names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A large screen lets windows keep the size a shot asks for, at double scale too, unless
    // a screen is asked for.
    QSize screen(3000, 2000);
    // Raw argv is read here because the scale factor and the screen must be set before
    // QApplication exists. The bound i + 1 < argc keeps argv[i + 1] in range. An unusable --screen
    // keeps 3000 by 2000 here, and parse rejects it afterwards.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--scale") qputenv("QT_SCALE_FACTOR", argv[i + 1]);
        if (std::string(argv[i]) == "--screen") {
            const QString asked = QString::fromLocal8Bit(argv[i + 1]);
            screen = kelto::shots::screenSize(asked).value_or(screen);
        }
    }
    // The folder lives for the whole of main, longer than the application that uses the screen.
    QTemporaryDir screenFolder;
    kelto::platform::useLargeOffscreenScreen(screenFolder, screen.width(), screen.height());
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Arguments are read from the application after it has taken its own options out.
    const auto arguments = kelto::shots::parse(QApplication::arguments());
    if (!arguments.valid) {
        std::cerr << "usage: kelto_screenshots [--out DIR] [--only TEXT] [--scale N] "
                     "[--font-scale F] [--right-to-left] [--screen WxH] [--list]\n";
        // Exit status 2 means the command line was not understood, apart from 1 for failed shots
        // or errors.
        return 2;
    }
    try {
        return kelto::shots::run(arguments);
    } catch (const std::exception& e) {
        std::cerr << "kelto_screenshots: " << e.what() << "\n";
        return 1;
    }
}
