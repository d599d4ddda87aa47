/*
 * Turns rule fields, operators and conditions into the words the rule editor and the order sheet
 * show. Titles, operator lists and placeholders are switches over the enums. `summary` reads each
 * condition as "field operator value" and joins them with a separator chosen by the rule's match
 * mode.
 */
#include "mainwindow/projects/rule_presentation.h"

#include "shell/kit/bidi_isolate.h"
#include "shell/kit/localization.h"
#include "shell/kit/qt_text.h"

namespace kelto::RulePresentation {

QString title(RuleField field) {
    switch (field) {
        case RuleField::app: return kit::L("App");
        case RuleField::path: return kit::L("File or folder");
        case RuleField::folderRoot: return kit::L("Project folder");
        case RuleField::url: return kit::L("Web address");
        case RuleField::domain: return kit::L("Website");
        case RuleField::windowTitle: return kit::L("Window title");
        case RuleField::calendarEventTitle: return kit::L("Calendar event");
    }
    // A value outside the enum's named cases gets an empty title.
    return {};
}

QString title(RuleOperator op, RuleField field) {
    switch (op) {
        case RuleOperator::equals: return kit::L("is");
        case RuleOperator::contains: return kit::L("contains");
        case RuleOperator::startsWith: return kit::L("starts with");
        case RuleOperator::endsWith: return kit::L("ends with");
        case RuleOperator::matchesRegex: return kit::L("matches pattern");
        // The same operator reads differently by field. For a window title or URL, it reads
        // "starts with".
        case RuleOperator::isUnder:
            switch (field) {
                case RuleField::path:
                case RuleField::folderRoot: return kit::L("is inside");
                case RuleField::domain: return kit::L("is or is under");
                default: return kit::L("starts with");
            }
    }
    return {};
}

const std::vector<RuleOperator>& operators(RuleField field) {
    using O = RuleOperator;
    // The lists are built once and returned by reference, so callers may hold on to them.
    static const std::vector<O> app{O::equals};
    // For paths and folders, "is inside" comes first and is the fallback operator.
    static const std::vector<O> paths{O::isUnder, O::equals, O::contains, O::matchesRegex};
    static const std::vector<O> url{O::contains, O::startsWith, O::equals, O::matchesRegex};
    static const std::vector<O> domain{O::isUnder, O::equals, O::endsWith, O::contains};
    static const std::vector<O> titles{O::contains, O::equals, O::startsWith, O::endsWith,
                                       O::matchesRegex};
    switch (field) {
        case RuleField::app: return app;
        case RuleField::path:
        case RuleField::folderRoot: return paths;
        case RuleField::url: return url;
        case RuleField::domain: return domain;
        case RuleField::windowTitle:
        case RuleField::calendarEventTitle: return titles;
    }
    // A field outside the named cases is offered the title operators.
    return titles;
}

QString placeholder(RuleField field) {
    switch (field) {
        case RuleField::app: return QStringLiteral("com.example.App");
        case RuleField::path:
        case RuleField::folderRoot: return QStringLiteral("~/Code/acme");
        case RuleField::url: return QStringLiteral("/acme/");
        case RuleField::domain: return QStringLiteral("example.com");
        case RuleField::windowTitle:
        case RuleField::calendarEventTitle: return QStringLiteral("Acme");
    }
    return {};
}

QString summary(const ProjectRule& rule, const std::vector<RuleCondition>& conditions,
                const std::map<std::string, std::string>& appNames, Values values) {
    if (conditions.empty()) return kit::L("No conditions");
    // The separator is picked once from the match mode. Any mode other than "all" joins with " or
    // ".
    const QString separator = rule.matchMode == RuleMatchMode::all ? kit::L(" and ") : kit::L(" or ");
    QString out;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const RuleCondition& c = conditions[i];
        // `shown` points at the stored value, or at the app's name once one is found, so no string
        // is copied.
        const std::string* shown = &c.value;
        if (c.field == RuleField::app) {
            // An app id missing from `appNames` is shown as stored.
            if (auto name = appNames.find(c.value); name != appNames.end()) shown = &name->second;
        }
        const QString value = values == Values::isolated ? kit::isolated(*shown) : kit::qtext(*shown);
        QString text = title(c.field) + u' ' + title(c.op, c.field) + u' ' + value;
        // Negation wraps the whole condition text. A negated domain condition "is under"
        // example.com reads "not (Website is or is under example.com)".
        if (c.negate) text = kit::L("not (%@)", text);
        // The separator goes only between conditions. Three conditions under "all" read "A and B
        // and C".
        if (i > 0) out += separator;
        out += text;
    }
    return out;
}

}  // namespace kelto::RulePresentation
